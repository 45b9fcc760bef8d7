#pragma once

#include <filesystem>

namespace host {

struct ConsoleOptions {
    std::filesystem::path module;
    bool echo = false;
    bool trace = false;
};

// `zanquil-host console`: loads the module as `play` does, then runs the
// lines of standard input one at a time until `quit` or the end of input,
// and unloads. Returns the exit status: 1 when the module cannot be loaded;
// 2 when the input cannot be read, or, from a pipe or file, when a line
// failed; else 0.
int runConsole(const ConsoleOptions& options);

}  // namespace host
