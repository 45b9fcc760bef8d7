#pragma once

#include "command_line.h"

namespace host::cli {

// Exit statuses of zanquil-host.
inline constexpr int kModuleFailed = 1;
inline constexpr int kScenarioFailed = 2;
inline constexpr int kOutputFailed = 3;

// Plays the scenario file against the module, as `zanquil-host play`; the
// exit status.
int play(const PlayOptions& options);

}  // namespace host::cli
