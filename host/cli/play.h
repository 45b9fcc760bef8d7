#pragma once

#include "command_line.h"

namespace host::cli {

// Plays the scenario file against the module, as `zanquil-host play`; the
// exit status.
int play(const PlayOptions& options);

}  // namespace host::cli
