/*
 * Lets a plugin read and set team scores and walk the list of teams. A team's node gives only its
 * side and its world; the score itself is read from and written to the world's game state. The
 * list hands out a TeamWrapper built on the address of the node it finds.
 */
#include "bakkesmod/wrappers/teams.h"

#include <fmt/format.h>

#include "pluginsdk/transcript.h"
#include "pluginsdk/wrapper_support.h"

using host::Node;
using host::Team;

HOST_WRAPPER_LIFETIME(TeamInfoWrapper, true)

TeamWrapper::TeamWrapper(std::uintptr_t mem) : TeamInfoWrapper(mem) {
    host::countTyped(static_cast<const TeamInfoWrapper*>(this), mem, "TeamWrapper");
}

int TeamWrapper::GetScore() {
    return host::call<Team>(memory_address, Node::Kind::team, "TeamWrapper::GetScore")
        .answer([](const Team& team) { return team.world->gameState().score(team.side); });
}

void TeamWrapper::SetScore(int score) {
    // The state changes before the line is emitted, so if setScore throws, no line is written. The
    // line carries the score as it was passed: 7 for side 1 gives "game: team 1 score 7".
    host::call<Team>(memory_address, Node::Kind::team, "TeamWrapper::SetScore", score)
        .act([&](Team& team) {
            team.world->gameState().setScore(team.side, score);
            team.world->emit(host::teamScoreLine(team.side, score));
        });
}

HOST_WRAPPER_LIFETIME_NAMED(ArrayWrapper<TeamWrapper>, ArrayWrapper, true)

int ArrayWrapper<TeamWrapper>::Count() const {
    return host::call(memory_address, Node::Kind::teamList, "ArrayWrapper::Count")
        .answer([](const Node& teams) { return teams.world->gameState().teamCount(); });
}

TeamWrapper ArrayWrapper<TeamWrapper>::Get(int index) const {
    return TeamWrapper(host::call(memory_address, Node::Kind::teamList, "ArrayWrapper::Get", index)
                           .answer([&](const Node& teams) -> Node& {
                               host::GameState& state = teams.world->gameState();
                               // Valid indexes run from 0 to teamCount() - 1. With two teams, -1
                               // and 2 both throw before state.team is reached.
                               if (index < 0 || index >= state.teamCount()) {
                                   throw std::out_of_range(
                                       fmt::format("ArrayWrapper::Get({}) on a list of {} teams",
                                                   index, state.teamCount()));
                               }
                               return state.team(index);
                           })
                           .address());
}
