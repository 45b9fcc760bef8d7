#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "validate/checks/options.h"
#include "validate/reproducers/reproduction.h"

// The named checks of `zanquil-host validate`, each proving one promise of
// the loading contract on a module file.
namespace host::validate {

struct CheckResult {
    bool passed = false;
    std::string detail;
    // A failure that shows while playing a scenario: what was played.
    std::optional<Reproduction> reproduction = std::nullopt;
};

// Whether a check loads the plugin (calls its onLoad), or only opens the
// module and asks it for its record or its object.
enum class ModuleUse { loads, opensOnly };

// One named promise of the loading contract: what it proves in a sentence,
// and how.
struct Check {
    std::string_view name;
    std::string_view promise;
    CheckResult (*run)(const Options& options);
    ModuleUse moduleUse;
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
