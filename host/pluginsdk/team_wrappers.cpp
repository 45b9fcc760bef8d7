#include "bakkesmod/wrappers/teams.h"

#include <fmt/format.h>

#include "transcript.h"
#include "wrapper_support.h"

using host::Node;
using host::Team;

HOST_WRAPPER_LIFETIME(TeamInfoWrapper, true)

TeamWrapper::TeamWrapper(std::uintptr_t mem) : TeamInfoWrapper(mem) {
    host::countTyped(static_cast<const TeamInfoWrapper*>(this), mem, "TeamWrapper");
}

int TeamWrapper::GetScore() {
    Team& team = host::enterAs<Team>(memory_address, Node::Kind::Team, "TeamWrapper::GetScore");
    return team.world->gameState().score(team.side);
}

void TeamWrapper::SetScore(int score) {
    Team& team = host::enterAs<Team>(memory_address, Node::Kind::Team, "TeamWrapper::SetScore");
    team.world->gameState().setScore(team.side, score);
    team.world->emit(host::teamScoreLine(team.side, score));
}

HOST_WRAPPER_LIFETIME_NAMED(ArrayWrapper<TeamWrapper>, ArrayWrapper, true)

int ArrayWrapper<TeamWrapper>::Count() const {
    return host::enterAs(memory_address, Node::Kind::TeamList, "ArrayWrapper::Count")
        .world->gameState()
        .teamCount();
}

TeamWrapper ArrayWrapper<TeamWrapper>::Get(int index) const {
    host::World& w =
        *host::enterAs(memory_address, Node::Kind::TeamList, "ArrayWrapper::Get").world;
    host::GameState& state = w.gameState();
    if (index < 0 || index >= state.teamCount()) {
        throw std::out_of_range(
            fmt::format("ArrayWrapper::Get({}) on a list of {} teams", index, state.teamCount()));
    }
    return TeamWrapper(state.team(index).address());
}
