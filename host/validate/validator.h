#pragma once

#include <iosfwd>
#include <string>

#include "check.h"

namespace host::validate {

struct RunMode {
    bool inProcess = false;   // every check in this process, for a debugger
    bool onlyFailed = false;  // print only the failed checks and the summary
};

// Runs every check, each in a child process unless in-process, and prints
// "PASS name: detail" or "FAIL name: detail" a line, then "N passed, M
// failed". A child that runs past options.checkTimeoutSeconds is killed
// with all it started, and its check fails as "timed out after N s".
// Returns the exit status: 0 when none failed, 1 otherwise.
int validate(const Options& options, const RunMode& mode, std::ostream& out);

// The child's side: runs the named check here and prints its result line
// for the parent. Returns the exit status.
int runCheckForParent(const std::string& name, const Options& options, std::ostream& out);

// "NAME: PROMISE" a line for every check, in the order they run.
void listChecks(std::ostream& out);

// The hidden option that makes the program a check's child process.
inline constexpr const char* kChildOption = "--run-check";

}  // namespace host::validate
