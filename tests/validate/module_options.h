#pragma once

#include <string>

#include "validate/checks/check.h"

// The options the suite runs checks on a test module with: a few cycles
// unless it asks for more, and a bound of load-time loose enough for any
// machine, since the suite asserts no timing.
inline host::validate::Options optionsFor(const char* module, int cycles = 5) {
    host::validate::Options options;
    options.module = module;
    options.cycles = cycles;
    options.loadTimeLimitMs = std::stod(ZANQUIL_LOAD_TIME_LIMIT_MS);
    return options;
}
