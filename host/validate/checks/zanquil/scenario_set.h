#pragma once

#include <vector>

#include "scenario/scenario.h"

namespace host::zanquil {

// Scenarios that between them take every branch of the rules: each gate
// step closing and the gate open, the match start with and without a server
// and announcement, the ball with and without a server or ball, and every
// decision of the goal referee. They drive ZanquilPlugin's own variables.
std::vector<Scenario> scenarioSet();

// Said beside a result over the set, whose verdicts hold for this plugin only.
inline constexpr const char* kScenarioSetNote = "scenarios drive ZanquilPlugin's own variables";

}  // namespace host::zanquil
