#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "validate/checks/check.h"

namespace host::validate {

// Which checks a run takes: with `only`, those alone; `skipped` are left
// out but listed.
struct Selection {
    std::vector<std::string> only;
    std::vector<std::string> skipped;
};

struct PlannedCheck {
    const Check* check;
    bool skipped;
};

// The checks the selection names, in the checks' own order.
std::vector<PlannedCheck> plannedChecks(const Selection& selection);

// Empty when a check has the name; otherwise what to tell the user, with
// the nearest names or, when none is near, every name.
std::string unknownCheck(std::string_view name);

// What a check left out by --skip reports.
inline constexpr std::string_view kSkippedDetail = "skipped by --skip";

}  // namespace host::validate
