// Which host calls of a hook run the contract lets a handler swallow.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"
#include "validate/checks/zanquil/fault_positions.h"

namespace {

using host::World;
using host::zanquil::Swallower;

namespace zanquil = host::zanquil;
using zanquil::operator+;
const std::vector<std::string>& kGate = zanquil::gate::kAll;

// Puts the gate's calls in front, as a handler makes them before its own. The cases below count on
// nine of them: positions 0 to 8 are the gate's, and rest begins at 9.
std::vector<std::string> gateThen(std::vector<std::string> rest) {
    std::vector<std::string> out = kGate;
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

// After the gate come the server and its null check at 9 and 10, the ball and its null check at 11
// and 12, then the gravity calls from 13.
const std::vector<std::string> kBall =
    gateThen(zanquil::kServer + zanquil::ball::kBall + zanquil::ball::kGravity);
// Here 13 is the getCvar lookup, the fifth call after the gate.
const std::vector<std::string> kGoal = gateThen(
    {"GameWrapper::GetGameEventAsServer", "ActorWrapper::IsNull", "ServerWrapper::GetTeams",
     "ArrayWrapper::Count", "CVarManagerWrapper::getCvar", "CVarWrapper::getIntValue"});
const std::vector<std::string> kNoMainSequence =
    zanquil::gate::kUpToEnabled + zanquil::gate::kSequence;
// Begins straight at the server lookup, so its getCvar is at 4, a position that belongs to the
// gate in the other sequences.
const std::vector<std::string> kNoGate = {"GameWrapper::GetGameEventAsServer",
                                          "ActorWrapper::IsNull",
                                          "ServerWrapper::GetBall",
                                          "ActorWrapper::IsNull",
                                          "CVarManagerWrapper::getCvar",
                                          "CVarWrapper::getFloatValue"};

struct Case {
    const char* name;
    const char* event;
    // Points at one of the lists above, which live as long as the program; position is a
    // zero-based index into it.
    const std::vector<std::string>* operations;
    std::size_t position;
    Swallower expected;
};

class FaultPosition : public ::testing::TestWithParam<Case> {};

TEST_P(FaultPosition, IsSwallowedOnlyWhereTheContractSays) {
    const Case& c = GetParam();
    EXPECT_EQ(host::zanquil::swallowerAt(c.event, *c.operations, c.position), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, FaultPosition,
    ::testing::Values(
        Case{"gate step 1", World::kGoalScored, &kGoal, 0, Swallower::none},
        Case{"gate step 3 lookup", World::kBallSpawned, &kBall, 2, Swallower::none},
        Case{"gate step 3 value", World::kMatchStarted, &kGoal, 3, Swallower::none},
        Case{"gate step 4", World::kMatchStarted, &kGoal, 4, Swallower::gate},
        Case{"gate step 7", World::kGoalScored, &kGoal, 8, Swallower::gate},
        Case{"gate closed by no main sequence", World::kGoalScored, &kNoMainSequence, 5,
             Swallower::gate},
        Case{"ball step 3", World::kBallSpawned, &kBall, 11, Swallower::none},
        Case{"ball step 4 lookup", World::kBallSpawned, &kBall, 13, Swallower::ballGravity},
        Case{"ball step 4 set", World::kBallSpawned, &kBall, 15, Swallower::ballGravity},
        Case{"the same calls in the goal handler", World::kGoalScored, &kBall, 13, Swallower::none},
        Case{"goal lookup after the gate", World::kGoalScored, &kGoal, 13, Swallower::none},
        Case{"ball handler without a gate", World::kBallSpawned, &kNoGate, 4, Swallower::none}),
    caseName);

}  // namespace
