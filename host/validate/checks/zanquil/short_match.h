#pragma once

#include <random>

#include "scenario/scenario.h"

namespace host::zanquil {

// A short match on ZanquilPlugin's variables, the one each cycle of the
// `cycles` check plays: enabled, overtime on or off, a handful of goals from
// the seed, a ball spawn after each.
Scenario shortMatch(std::mt19937& random);

}  // namespace host::zanquil
