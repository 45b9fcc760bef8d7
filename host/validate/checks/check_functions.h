#pragma once

#include <cstdint>

#include "validate/checks/check.h"

// The checks, defined one file per group; only the checks' own files and
// their table in checks.cpp call them by name.
namespace host::validate {

CheckResult checkRecord(const Options& options);
CheckResult checkLoadTime(const Options& options);
CheckResult checkSingleton(const Options& options);
CheckResult checkCvars(const Options& options);
CheckResult checkHooks(const Options& options);
CheckResult checkUnload(const Options& options);
CheckResult checkCycles(const Options& options);
CheckResult checkWrappers(const Options& options);
CheckResult checkFaultSweep(const Options& options);
CheckResult checkRules(const Options& options);
CheckResult checkThreads(const Options& options);
// How many sequences checkRules plays at `depth`.
std::uint64_t rulesSequences(int depth);
CheckResult checkModuleAccepted(const Options& options);

}  // namespace host::validate
