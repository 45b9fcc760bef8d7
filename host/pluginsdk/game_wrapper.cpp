/*
 * Answers a plugin's calls on the game wrapper. Each method gives host::call its address, the game
 * kind and its operation name, and the lambda passed to answer or act then reaches the world
 * through the node it receives. Questions are answered from GameState, chat lines go out through
 * the world's emit, and hooks land in its HookRegistry.
 */
#include "bakkesmod/wrappers/game.h"

#include "pluginsdk/transcript.h"
#include "pluginsdk/wrapper_support.h"

using host::Node;

namespace {

constexpr auto kGame = Node::Kind::game;

// The state of the world behind the game wrapper.
const host::GameState& stateOf(const Node& game) {
    // The const result keeps the lambdas that only ask from changing the match.
    return game.world->gameState();
}

}  // namespace

HOST_WRAPPER_LIFETIME(GameWrapper, false)

bool GameWrapper::IsInGame() {
    return host::call(memory_address, kGame, "GameWrapper::IsInGame").answer([](const Node& game) {
        return stateOf(game).inGame();
    });
}

bool GameWrapper::IsInOnlineGame() {
    return host::call(memory_address, kGame, "GameWrapper::IsInOnlineGame")
        .answer([](const Node& game) {
            const host::GameState& state = stateOf(game);
            // The online flag is kept apart from the in-game flag, so online alone, outside a
            // game, answers false.
            return state.inGame() && state.online();
        });
}

ServerWrapper GameWrapper::GetGameEventAsServer() {
    return ServerWrapper(
        host::call(memory_address, kGame, "GameWrapper::GetGameEventAsServer")
            .answer([](Node& game) -> Node& { return game.world->gameState().server(); })
            .address());
}

SequenceWrapper GameWrapper::GetMainSequence() {
    return SequenceWrapper(
        host::call(memory_address, kGame, "GameWrapper::GetMainSequence")
            .answer([](Node& game) -> Node& { return game.world->gameState().mainSequence(); })
            .address());
}

void GameWrapper::LogToChatbox(std::string message, std::string title) {
    host::call(memory_address, kGame, "GameWrapper::LogToChatbox", message, title)
        .act([&](Node& game) { game.world->emit(host::chatLine(title, message)); });
}

void GameWrapper::HookEventPost(std::string eventName,
                                std::function<void(std::string eventName)> callback) {
    host::call(memory_address, kGame, "GameWrapper::HookEventPost", eventName).act([&](Node& game) {
        game.world->hookRegistry().add(std::move(eventName), std::move(callback));
    });
}

template <>
void GameWrapper::HookEventWithCallerPost<PlayerControllerWrapper>(
    std::string eventName,
    std::function<void(PlayerControllerWrapper caller, void* params, std::string eventName)>
        callback) {
    host::call(memory_address, kGame, "GameWrapper::HookEventWithCallerPost", eventName)
        .act([&](Node& game) {
            // The type of the callback selects the HookRegistry::add overload that stores it as
            // one taking a caller.
            game.world->hookRegistry().add(std::move(eventName), std::move(callback));
        });
}

void GameWrapper::UnhookEventPost(std::string eventName) {
    // Drops every hook on the event, with or without a caller.
    host::call(memory_address, kGame, "GameWrapper::UnhookEventPost", eventName)
        .act([&](Node& game) { game.world->hookRegistry().remove(eventName); });
}
