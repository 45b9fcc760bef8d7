#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "validate/checks/check.h"
#include "validate/run/check_run.h"
#include "validate/run/run_mode.h"

namespace host::validate {

// A whole validate run, as the JUnit and JSON reports tell it.
struct RunReport {
    const Options& options;
    const RunMode& mode;
    unsigned jobs = 1;
    std::vector<CheckRun> runs;  // in the checks' order
    double seconds = 0;
    std::string refused;  // "cannot load module ...": then no check ran
};

// How many checks of a run passed, failed (in any way) and were skipped or
// not run; of the failed, how many could not finish (crashed or timed out)
// rather than found their promise broken.
struct Tally {
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    int unfinished = 0;

    int total() const { return passed + failed + skipped; }
};

inline Tally tally(const std::vector<CheckRun>& runs) {
    Tally t;
    for (const CheckRun& run : runs) {
        t.passed += run.outcome == Outcome::passed;
        t.failed += isFailure(run.outcome);
        t.skipped += isSkip(run.outcome);
        t.unfinished += isUnfinished(run.outcome);
    }
    return t;
}

constexpr std::string_view kPlatform =
#if defined(_WIN32)
    "windows";
#else
    "linux";
#endif

}  // namespace host::validate
