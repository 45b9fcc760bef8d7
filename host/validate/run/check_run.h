#pragma once

#include <cstddef>
#include <string>

#include "validate/checks/check.h"
#include "validate/run/outcome.h"

namespace host::validate {

// One check as a validate run saw it: what the lines and the reports are
// written from.
struct CheckRun {
    const Check* check = nullptr;
    Outcome outcome = Outcome::crashed;
    std::string detail{};
    double seconds = 0;
    // What the check's processes wrote, as captured: never read for a result.
    std::string output{};
    std::string errors{};
    // The lines of each that went before what was captured.
    std::size_t outputLinesCut = 0;
    std::size_t errorsLinesCut = 0;
};

}  // namespace host::validate
