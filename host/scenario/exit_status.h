#pragma once

// The exit statuses of zanquil-host's commands.
namespace host::exit_status {

inline constexpr int kModuleFailed = 1;    // the module cannot be loaded
inline constexpr int kScenarioFailed = 2;  // input that does not parse, cannot be read, or fails
inline constexpr int kUsageFailed = 2;     // a command line that does not parse
inline constexpr int kOutputFailed = 3;    // standard output cannot be written

}  // namespace host::exit_status
