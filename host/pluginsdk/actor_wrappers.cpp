#include "bakkesmod/wrappers/actors.h"

#include "transcript.h"
#include "wrapper_support.h"

using host::Node;

namespace {

host::World& server(std::uintptr_t mem, const char* op) {
    return *host::enterAs(mem, Node::Kind::Server, op).world;
}

}  // namespace

HOST_WRAPPER_LIFETIME(ActorWrapper, true)

bool ActorWrapper::IsNull() const {
    if (!memory_address) return true;
    return host::enter(memory_address, "ActorWrapper::IsNull").kind == Node::Kind::Nothing;
}

BallWrapper::BallWrapper(std::uintptr_t mem) : ActorWrapper(mem) {
    host::countTyped(static_cast<const ActorWrapper*>(this), mem, "BallWrapper");
}

void BallWrapper::SetBallGravityScale(float scale) {
    host::enterAs(memory_address, Node::Kind::Ball, "BallWrapper::SetBallGravityScale")
        .world->emit(host::ballGravityLine(scale));
}

TeamGameEventWrapper::TeamGameEventWrapper(std::uintptr_t mem) : ActorWrapper(mem) {
    host::countTyped(static_cast<const ActorWrapper*>(this), mem, "TeamGameEventWrapper");
}

ServerWrapper::ServerWrapper(std::uintptr_t mem) : TeamGameEventWrapper(mem) {
    host::countTyped(static_cast<const ActorWrapper*>(this), mem, "ServerWrapper");
}

BallWrapper ServerWrapper::GetBall() {
    return BallWrapper(
        server(memory_address, "ServerWrapper::GetBall").gameState().ball().address());
}

ArrayWrapper<TeamWrapper> ServerWrapper::GetTeams() {
    return ArrayWrapper<TeamWrapper>(
        server(memory_address, "ServerWrapper::GetTeams").gameState().teamList().address());
}

void ServerWrapper::EndGame() {
    host::World& w = server(memory_address, "ServerWrapper::EndGame");
    w.gameState().setPhase(host::Phase::Ended);
    w.emit(host::endGameLine());
}

void ServerWrapper::StartOvertime() {
    host::World& w = server(memory_address, "ServerWrapper::StartOvertime");
    w.gameState().setPhase(host::Phase::Overtime);
    w.emit(host::startOvertimeLine());
}

void ServerWrapper::StartNewGame() {
    host::World& w = server(memory_address, "ServerWrapper::StartNewGame");
    w.gameState().restart();
    w.emit(host::startNewGameLine());
}
