#pragma once

#include <iosfwd>
#include <string>

#include "check.h"
#include "run_mode.h"

namespace host::validate {

// Runs the selected checks, each in a child process unless in-process,
// `mode.jobs` at once, and prints "PASS name: detail", "FAIL name: detail"
// or "SKIP name: skipped by --skip" a line in the checks' order, then "N
// passed, M failed" (", K skipped" when any was); with mode.json one JSON
// document instead. A child that runs past options.checkTimeoutSeconds is
// killed with all it started, and its check fails as "timed out after N
// s". Returns the exit status: 0 when none failed, 1 otherwise, 3 when the
// JUnit report cannot be written (said on `errors`).
int validate(const Options& options, const RunMode& mode, std::ostream& out, std::ostream& errors);

// The child's side: runs the named check here and prints its result line
// for the parent, leaving a reproducer in mode.reproDir when it fails in
// play. Returns the exit status.
int runCheckForParent(const std::string& name, const Options& options, const RunMode& mode,
                      std::ostream& out);

// "NAME: PROMISE" a line for every check, in the order they run.
void listChecks(std::ostream& out);

// The hidden option that makes the program a check's child process.
inline constexpr const char* kChildOption = "--run-check";

}  // namespace host::validate
