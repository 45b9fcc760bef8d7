#include "bakkesmod/wrappers/actors.h"

#include "pluginsdk/transcript.h"
#include "pluginsdk/wrapper_support.h"

using host::Node;

namespace {

constexpr auto kServer = Node::Kind::server;

}  // namespace

HOST_WRAPPER_LIFETIME(ActorWrapper, true)

bool ActorWrapper::IsNull() const {
    if (!memory_address) return true;
    return host::call(memory_address, std::nullopt, "ActorWrapper::IsNull")
        .answer([](const Node& node) { return node.kind == Node::Kind::nothing; });
}

BallWrapper::BallWrapper(std::uintptr_t mem) : ActorWrapper(mem) {
    host::countTyped(static_cast<const ActorWrapper*>(this), mem, "BallWrapper");
}

void BallWrapper::SetBallGravityScale(float scale) {
    host::call(memory_address, Node::Kind::ball, "BallWrapper::SetBallGravityScale", scale)
        .act([&](Node& ball) { ball.world->emit(host::ballGravityLine(scale)); });
}

TeamGameEventWrapper::TeamGameEventWrapper(std::uintptr_t mem) : ActorWrapper(mem) {
    host::countTyped(static_cast<const ActorWrapper*>(this), mem, "TeamGameEventWrapper");
}

ServerWrapper::ServerWrapper(std::uintptr_t mem) : TeamGameEventWrapper(mem) {
    // The TeamGameEventWrapper constructor has already made its own countTyped call for this
    // object, so the most derived name comes last.
    host::countTyped(static_cast<const ActorWrapper*>(this), mem, "ServerWrapper");
}

BallWrapper ServerWrapper::GetBall() {
    return BallWrapper(
        host::call(memory_address, kServer, "ServerWrapper::GetBall")
            .answer([](Node& server) -> Node& { return server.world->gameState().ball(); })
            .address());
}

ArrayWrapper<TeamWrapper> ServerWrapper::GetTeams() {
    return ArrayWrapper<TeamWrapper>(
        host::call(memory_address, kServer, "ServerWrapper::GetTeams")
            .answer([](Node& server) -> Node& { return server.world->gameState().teamList(); })
            .address());
}

void ServerWrapper::EndGame() {
    host::call(memory_address, kServer, "ServerWrapper::EndGame").act([](Node& server) {
        server.world->gameState().setPhase(host::Phase::ended);
        server.world->emit(host::endGameLine());
    });
}

void ServerWrapper::StartOvertime() {
    host::call(memory_address, kServer, "ServerWrapper::StartOvertime").act([](Node& server) {
        server.world->gameState().setPhase(host::Phase::overtime);
        server.world->emit(host::startOvertimeLine());
    });
}

void ServerWrapper::StartNewGame() {
    host::call(memory_address, kServer, "ServerWrapper::StartNewGame").act([](Node& server) {
        // Resets both scores and the phase only; balls, players and sequence variables stay as
        // they are.
        server.world->gameState().restart();
        server.world->emit(host::startNewGameLine());
    });
}
