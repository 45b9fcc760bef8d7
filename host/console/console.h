#pragma once

#include <filesystem>

#include "scenario/run_end.h"

namespace host {

struct ConsoleOptions {
    std::filesystem::path module;
    bool echo = false;
    bool trace = false;
};

// `zanquil-host console`: loads the module as `play` does, then runs the
// lines of standard input one at a time until `quit` or the end of input,
// and unloads. It ends moduleFailed when the module cannot be loaded;
// scenarioFailed when the input cannot be read, or, from a pipe or file,
// when a line failed; stopped by a signal other than a Ctrl-C at a
// terminal; else finished.
RunEnd runConsole(const ConsoleOptions& options);

}  // namespace host
