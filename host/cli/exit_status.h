#pragma once

#include "cli/command_line.h"
#include "scenario/run_end.h"
#include "validate/runner/validator.h"

// zanquil-host's exit statuses, in one place: each subcommand says what
// happened, and this says what status the program ends with for it.
namespace host::cli {

// Standard output could not be written: the run's record is lost, whatever
// the subcommand did.
struct OutputLost {};

int exitStatus(ParseEnd end);
int exitStatus(const RunEnd& end);
int exitStatus(validate::Verdict verdict);
int exitStatus(validate::ChildExit end);
int exitStatus(OutputLost);

}  // namespace host::cli
