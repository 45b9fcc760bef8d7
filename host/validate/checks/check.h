#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "reproducers/reproduction.h"

// The named checks of `zanquil-host validate`, each proving one promise of
// the loading contract on a module file.
namespace host::validate {

// The bounds of `rules`' --depth; past the largest a run would take days.
inline constexpr int kDefaultDepth = 4;
inline constexpr int kMaxDepth = 6;

struct Options {
    std::filesystem::path module;
    int cycles = 100;
    unsigned seed = 1;
    // The one timed check; sanitizers and valgrind need a looser bound.
    double loadTimeLimitMs = 100;
    // How long a check's child process may run before it is killed.
    double checkTimeoutSeconds = 60;
    // How much memory a check's processes may use together before they are.
    std::size_t checkMemoryMib = 1024;
    // The longest sequence of commands `rules` plays.
    int depth = kDefaultDepth;
    // Whether a long check shows its progress on the terminal.
    bool progress = false;

    bool operator==(const Options&) const = default;
};

struct CheckResult {
    bool passed = false;
    std::string detail;
    // A failure that shows while playing a scenario: what was played.
    std::optional<Reproduction> reproduction = std::nullopt;
};

// One named promise of the loading contract: what it proves in a sentence,
// and how.
struct Check {
    std::string_view name;
    std::string_view promise;
    CheckResult (*run)(const Options& options);
};

// Every check, in the order they run and are reported.
std::span<const Check> allChecks();
const Check* findCheck(std::string_view name);

// Not a check of its own but what every check needs first: the module
// opens and its record is accepted. It fails only when the host refuses
// the module, with the reason as its detail; it is run beside the checks
// so that a refused module is said once.
const Check& moduleAccepted();

// Runs one check here, turning any exception into a failed result.
CheckResult runCheck(const Check& check, const Options& options);

// The checks, defined one file per group.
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
CheckResult checkModuleAccepted(const Options& options);

inline CheckResult pass(std::string detail) {
    return {true, std::move(detail)};
}
inline CheckResult fail(std::string detail) {
    return {false, std::move(detail)};
}
inline CheckResult fail(std::string detail, Reproduction reproduction) {
    return {false, std::move(detail), std::move(reproduction)};
}

}  // namespace host::validate
