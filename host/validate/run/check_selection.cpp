/*
 * Matches the names a user gave against allChecks(). Walking that list, not the names, fixes the
 * order and keeps a name given twice from planning its check twice.
 */
#include "validate/run/check_selection.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "pluginsdk/nearest_names.h"
#include "pluginsdk/quoted.h"

namespace host::validate {

namespace {

bool named(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<PlannedCheck> plannedChecks(const Selection& selection) {
    std::vector<PlannedCheck> out;
    for (const Check& check : allChecks()) {
        // An empty only means every check. A skipped check that only leaves out is not listed at
        // all; one named in both is listed as skipped.
        if (!selection.only.empty() && !named(selection.only, check.name)) continue;
        out.push_back({&check, named(selection.skipped, check.name)});
    }
    return out;
}

std::string unknownCheck(std::string_view name) {
    if (findCheck(name)) return {};
    std::vector<std::string_view> names;
    for (const Check& check : allChecks()) names.push_back(check.name);
    // The full list of names is the fallback for when didYouMean has no hint.
    if (const std::string hint = didYouMean(name, names); !hint.empty())
        return fmt::format("no check named {} ({})", quoted(name), hint);
    return fmt::format("no check named {} (checks: {})", quoted(name), fmt::join(names, ", "));
}

}  // namespace host::validate
