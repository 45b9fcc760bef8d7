#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "validate/channel/child_exit.h"
#include "validate/checks/check.h"
#include "validate/run/check_run.h"
#include "validate/run/run_mode.h"

namespace host::validate {

// Runs the selected checks, each in a child process unless in-process,
// `mode.jobs` at once, and prints one line a check in the checks' order
// ("PASS name: detail", "FAIL name: detail" with the end of what the
// check's processes wrote below it, "SKIP name: skipped by --skip"), then
// "N passed, M failed" (", K skipped" when any was); with mode.json one JSON
// document instead. A refused module is one line first ("cannot load
// module PATH: REASON"), each check then "SKIP name: not run: the module is
// refused"; a run in which no check ran ends with a line saying so.
enum class Verdict {
    allPassed,
    someFailed,
    moduleRefused,    // the module was refused: no check that needs it ran
    nothingRan,       // the choice of checks left none to run
    reportUnwritten,  // a report could not be written, said on `errors`
};
Verdict validate(const Options& options, const RunMode& mode, std::ostream& out,
                 std::ostream& errors);

// One check in a child process that program (zanquil-host) runs, within
// the options' time and memory limits, its result taken only from the
// child's channel; a failure that shows in play leaves its reproducer in
// reproDir when that is not empty, to be played by startedAs (by default
// zanquil-host). Throws std::runtime_error when the child
// cannot be started.
CheckRun runCheckInChild(const Check& check, const Options& options,
                         const std::filesystem::path& program,
                         const std::filesystem::path& reproDir = {},
                         const std::string& startedAs = {});
// One check here, for --in-process: passed or failed, nothing captured.
CheckRun runCheckHere(const Check& check, const Options& options,
                      const std::filesystem::path& reproDir = {},
                      const std::string& startedAs = {});

// A run's lines: "PASS name: detail", "FAIL name: detail" with the end of
// what the check's processes wrote below it, or "SKIP name: detail".
void writeRun(const CheckRun& run, std::ostream& out);

// The child's side: reads its request from the channel the parent named,
// runs the check and tells the result over the channel; noRequest, said on
// `errors`, when there is no request to be had.
ChildExit runCheckForParent(const std::string& channel, std::ostream& errors);

// "NAME: PROMISE" a line for every check, in the order they run.
void listChecks(std::ostream& out);

// The hidden option that makes the program a check's child process; it
// names the channel.
inline constexpr const char* kChildOption = "--run-check";

}  // namespace host::validate
