#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "validate/checks/options.h"
#include "validate/run/check_selection.h"

namespace host::validate {

// How a validate run goes and reports, beside what its checks are told.
struct RunMode {
    bool inProcess = false;   // every check in this process, for a debugger
    bool onlyFailed = false;  // print only the failed checks and the summary
    Selection selection;
    unsigned jobs = 0;               // checks at once; 0 for defaultJobs
    std::filesystem::path junit;     // a JUnit report to write, when not empty
    bool json = false;               // one JSON document instead of the lines
    std::filesystem::path reproDir;  // reproducers of failed checks, when not empty
    std::string startedAs;           // the path zanquil-host was started by, for them
};

// Every option of the run's mode, in the order the reports list them; --help
// keeps that order within each group. A visit is given the field and the
// option's member of `mode`.
template <typename AnyMode, typename Visit>
void forEachRunModeOption(AnyMode& mode, Visit&& visit) {
    using enum OptionGroup;
    visit(OptionField{"in-process", running,
                      "run every check in this process, for a debugger; a check that never "
                      "returns then hangs the validator, as no time limit applies"},
          mode.inProcess);
    visit(OptionField{"only-failed", running, "print only the failed checks"}, mode.onlyFailed);
    visit(OptionField{"check",
                      choosing,
                      "run only these checks (a comma list, or again for more); the others are "
                      "not listed",
                      {},
                      "NAME"},
          mode.selection.only);
    visit(OptionField{"skip",
                      choosing,
                      "leave these checks out (a comma list, or again for more), listed as SKIP",
                      {},
                      "NAME"},
          mode.selection.skipped);
    visit(OptionField{"jobs", choosing,
                      "checks run at once (default: the machine's cores, at most the checks); "
                      "1 runs them one after another",
                      wholeNumberFrom(1, 1024)},
          mode.jobs);
    visit(OptionField{"junit", choosing, "also write a JUnit XML report to FILE", {}, "FILE"},
          mode.junit);
    // What the reports tell of, not how they are told.
    visit(OptionField{"json",
                      choosing,
                      "print one JSON document on standard output instead of the lines",
                      {},
                      "",
                      false},
          mode.json);
    visit(OptionField{"repro",
                      choosing,
                      "write DIR/CHECK.match, a shrunk scenario that shows the failure, for each "
                      "check failing in play (DIR is made if missing)",
                      {},
                      "DIR"},
          mode.reproDir);
}

// The name of the option whose value `member` (of `mode`) holds, for a
// message about it.
template <typename Member>
std::string_view runModeOptionName(const RunMode& mode, const Member& member) {
    std::string_view name;
    forEachRunModeOption(mode, [&](const OptionField& field, const auto& value) {
        if (static_cast<const void*>(&value) == static_cast<const void*>(&member))
            name = field.name;
    });
    return name;
}

}  // namespace host::validate
