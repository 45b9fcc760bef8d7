#include "bakkesmod/wrappers/game.h"

#include "transcript.h"
#include "wrapper_support.h"

using host::Node;

namespace {

host::World& game(std::uintptr_t mem, const char* op) {
    return *host::enterAs(mem, Node::Kind::Game, op).world;
}

}  // namespace

HOST_WRAPPER_LIFETIME(GameWrapper, false)

bool GameWrapper::IsInGame() {
    return game(memory_address, "GameWrapper::IsInGame").gameState().inGame();
}

bool GameWrapper::IsInOnlineGame() {
    const host::GameState& state = game(memory_address, "GameWrapper::IsInOnlineGame").gameState();
    return state.inGame() && state.online();
}

ServerWrapper GameWrapper::GetGameEventAsServer() {
    return ServerWrapper(
        game(memory_address, "GameWrapper::GetGameEventAsServer").gameState().server().address());
}

SequenceWrapper GameWrapper::GetMainSequence() {
    return SequenceWrapper(
        game(memory_address, "GameWrapper::GetMainSequence").gameState().mainSequence().address());
}

void GameWrapper::LogToChatbox(std::string message, std::string title) {
    game(memory_address, "GameWrapper::LogToChatbox").emit(host::chatLine(title, message));
}

void GameWrapper::HookEventPost(std::string eventName,
                                std::function<void(std::string eventName)> callback) {
    game(memory_address, "GameWrapper::HookEventPost")
        .hookRegistry()
        .add(std::move(eventName), std::move(callback));
}

template <>
void GameWrapper::HookEventWithCallerPost<PlayerControllerWrapper>(
    std::string eventName,
    std::function<void(PlayerControllerWrapper caller, void* params, std::string eventName)>
        callback) {
    game(memory_address, "GameWrapper::HookEventWithCallerPost")
        .hookRegistry()
        .add(std::move(eventName), std::move(callback));
}

void GameWrapper::UnhookEventPost(std::string eventName) {
    game(memory_address, "GameWrapper::UnhookEventPost").hookRegistry().remove(eventName);
}
