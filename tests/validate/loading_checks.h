#pragma once

#include <string>
#include <vector>

#include "validate/checks/check.h"

// The names of the checks that load the plugin, as their rows say, in the
// order they run.
inline std::vector<std::string> loadingChecks() {
    std::vector<std::string> names;
    for (const host::validate::Check& check : host::validate::allChecks())
        if (check.moduleUse == host::validate::ModuleUse::loads) names.emplace_back(check.name);
    return names;
}
