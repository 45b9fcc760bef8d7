#pragma once

#include <functional>
#include <string>

#include "bakkesmod/wrappers/actors.h"
#include "bakkesmod/wrappers/player.h"
#include "bakkesmod/wrappers/sequences.h"
#include "bakkesmod/wrappers/wrapper_rules.h"

// The game the plugin runs in, given to it by the host.
class SDK_API GameWrapper {
public:
    explicit GameWrapper(std::uintptr_t mem);
    GameWrapper(const GameWrapper& other);
    GameWrapper& operator=(const GameWrapper& other);
    ~GameWrapper();

    // [reads] Whether the player is in a game; whether in an online one (false outside a
    // game).
    bool IsInGame();
    bool IsInOnlineGame();
    // [reads] The running match as its server, and the map's main sequence. Either may refer
    // to nothing: test IsNull first, as any other call on it throws std::logic_error.
    ServerWrapper GetGameEventAsServer();
    SequenceWrapper GetMainSequence();

    // [writes] Writes message as one chat-box line under title.
    void LogToChatbox(std::string message, std::string title);

    // [registers] The host keeps a copy of callback until the name is unhooked or the plugin
    // unloaded, and calls it on its one thread with the name, by value, after each run of that game
    // function, reporting any throw.
    void HookEventPost(std::string eventName, std::function<void(std::string eventName)> callback);
    // [registers] As HookEventPost, also given the object that ran the function and the
    // function's parameter block, both valid for the call only. Defined for Caller =
    // PlayerControllerWrapper alone.
    template <typename Caller>
    void HookEventWithCallerPost(
        std::string eventName,
        std::function<void(Caller caller, void* params, std::string eventName)> callback);
    // [registers] Removes every hook of that name, with-caller ones included, and the host's
    // copies of their callbacks.
    void UnhookEventPost(std::string eventName);

    std::uintptr_t memory_address;
};

template <>
SDK_API void GameWrapper::HookEventWithCallerPost<PlayerControllerWrapper>(
    std::string eventName,
    std::function<void(PlayerControllerWrapper caller, void* params, std::string eventName)>
        callback);
