/*
 * Decides from the host operations of one hook run whether a fault at a given position is
 * swallowed, and by which part of the handler. swallowerAt matches the list from the front against
 * fixed step sequences, first the gate's and then the ball's. startsWith demands a whole sequence,
 * while prefixOf measures how far the run got through one.
 */
#include "fault_positions.h"

#include <algorithm>
#include <array>

#include "world.h"

namespace host::validate {

namespace {

constexpr std::array<std::string_view, 4> kGateSteps1To3 = {
    "GameWrapper::IsInGame", "GameWrapper::IsInOnlineGame", "CVarManagerWrapper::getCvar",
    "CVarWrapper::getBoolValue"};

constexpr std::array<std::string_view, 5> kGateSteps4To7 = {
    "GameWrapper::GetMainSequence", "SequenceObjectWrapper::IsNull",
    "SequenceWrapper::GetAllSequenceVariables", "SequenceVariableWrapper::IsBool",
    "SequenceVariableWrapper::GetBool"};

// IsNull stands here twice, once after GetGameEventAsServer and once after GetBall; both must
// appear for the sequence to match.
constexpr std::array<std::string_view, 4> kBallSteps2To3 = {
    "GameWrapper::GetGameEventAsServer", "ActorWrapper::IsNull", "ServerWrapper::GetBall",
    "ActorWrapper::IsNull"};

constexpr std::array<std::string_view, 3> kBallStep4 = {"CVarManagerWrapper::getCvar",
                                                        "CVarWrapper::getFloatValue",
                                                        "BallWrapper::SetBallGravityScale"};

// Whether `operations` from `at` on begin with exactly `expected`.
template <std::size_t N>
bool startsWith(std::span<const std::string> operations, std::size_t at,
                const std::array<std::string_view, N>& expected) {
    // std::equal reads N elements from `at` on without knowing where the list ends, so the length
    // is checked first.
    if (operations.size() < at + N) return false;
    return std::equal(expected.begin(), expected.end(), operations.begin() + at);
}

// How many operations from `at` on follow `steps` in order, each step made at
// most once: the steps end where the run stops asking.
template <std::size_t N>
std::size_t prefixOf(std::span<const std::string> operations, std::size_t at,
                     const std::array<std::string_view, N>& steps) {
    std::size_t n = 0;
    while (n < N && at + n < operations.size() && operations[at + n] == steps[n]) ++n;
    return n;
}

}  // namespace

// When all steps were made, positions 0 to 3 give None and 4 to 8 give Gate. For
// World::kBallSpawned, 9 to 12 then give None and 13 to 15 give BallGravity.
Swallower swallowerAt(std::string_view event, std::span<const std::string> operations,
                      std::size_t position) {
    if (!startsWith(operations, 0, kGateSteps1To3)) return Swallower::None;
    const std::size_t gateStart = kGateSteps1To3.size();
    // A gate that stopped early owns only the steps it made: after two of them, positions 4 and 5
    // are the gate's and position 6 is not.
    const std::size_t gateSteps = prefixOf(operations, gateStart, kGateSteps4To7);
    if (position >= gateStart && position < gateStart + gateSteps) return Swallower::Gate;
    // Only a gate that asked everything can have answered that the rules act.
    if (gateSteps != kGateSteps4To7.size() || event != World::kBallSpawned) return Swallower::None;
    const std::size_t ball = gateStart + gateSteps;
    if (!startsWith(operations, ball, kBallSteps2To3)) return Swallower::None;
    const std::size_t step4 = ball + kBallSteps2To3.size();
    const bool inStep4 =
        position >= step4 && position < step4 + prefixOf(operations, step4, kBallStep4);
    return inStep4 ? Swallower::BallGravity : Swallower::None;
}

}  // namespace host::validate
