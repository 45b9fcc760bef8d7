#pragma once

#include <vector>

#include "scenario.h"

namespace host::validate {

// Scenarios that between them take every branch of the rules: each gate
// step closing and the gate open, the match start with and without a server
// and announcement, the ball with and without a server or ball, and every
// decision of the goal referee. They drive ZanquilPlugin's own variables.
std::vector<Scenario> scenarioSet();

}  // namespace host::validate
