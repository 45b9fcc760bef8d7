#pragma once

#include <optional>
#include <string>

#include "cases.h"

namespace bench {

// Whether the floor stands for the plugin in a case: each side runs the case
// twice with the host's trace on, and both must write the same lines (host
// calls and output) in the same order, and show what the case is for. Empty
// when they do, else what is wrong.
std::optional<std::string> floorDisagreement(const CaseInfo& info, int variables);

}  // namespace bench
