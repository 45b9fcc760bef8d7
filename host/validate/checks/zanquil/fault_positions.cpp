#include "validate/checks/zanquil/fault_positions.h"

#include <algorithm>

#include "pluginsdk/world.h"
#include "profile/profile.h"

namespace host::zanquil {

namespace {

using zanquil::operator+;
using zanquil::ball::kGravity;
using zanquil::gate::kMarkerSteps;
using zanquil::gate::kUpToEnabled;

// The ball handler's steps 2 and 3, between the gate and the gravity step.
const zanquil::Calls kServerAndBall = zanquil::kServer + zanquil::ball::kBall;

// Whether `operations` from `at` on begin with exactly `expected`.
bool startsWith(std::span<const std::string> operations, std::size_t at,
                const zanquil::Calls& expected) {
    if (operations.size() < at + expected.size()) return false;
    return std::equal(expected.begin(), expected.end(),
                      operations.begin() + static_cast<std::ptrdiff_t>(at));
}

// How many operations from `at` on follow `steps` in order, each step made at
// most once: the steps end where the run stops asking.
std::size_t prefixOf(std::span<const std::string> operations, std::size_t at,
                     const zanquil::Calls& steps) {
    std::size_t n = 0;
    while (n < steps.size() && at + n < operations.size() && operations[at + n] == steps[n]) ++n;
    return n;
}

}  // namespace

Swallower swallowerAt(std::string_view event, std::span<const std::string> operations,
                      std::size_t position) {
    if (!startsWith(operations, 0, kUpToEnabled)) return Swallower::none;
    const std::size_t gateStart = kUpToEnabled.size();
    const std::size_t gateSteps = prefixOf(operations, gateStart, kMarkerSteps);
    if (position >= gateStart && position < gateStart + gateSteps) return Swallower::gate;
    // Only a gate that asked everything can have answered that the rules act.
    if (gateSteps != kMarkerSteps.size() || event != World::kBallSpawned) return Swallower::none;
    const std::size_t ball = gateStart + gateSteps;
    if (!startsWith(operations, ball, kServerAndBall)) return Swallower::none;
    const std::size_t step4 = ball + kServerAndBall.size();
    const bool inStep4 =
        position >= step4 && position < step4 + prefixOf(operations, step4, kGravity);
    return inStep4 ? Swallower::ballGravity : Swallower::none;
}

}  // namespace host::zanquil
