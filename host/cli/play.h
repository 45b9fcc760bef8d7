#pragma once

#include "cli/command_line.h"
#include "scenario/run_end.h"

namespace host::cli {

// Plays the scenario file against the module, as `zanquil-host play`.
RunEnd play(const PlayOptions& options);

}  // namespace host::cli
