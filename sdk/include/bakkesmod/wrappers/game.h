#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bakkesmod/sdk_api.h"
#include "bakkesmod/wrappers/actors.h"
#include "bakkesmod/wrappers/player.h"
#include "bakkesmod/wrappers/sequences.h"

class SDK_API GameWrapper {
public:
    explicit GameWrapper(std::uintptr_t mem);
    GameWrapper(const GameWrapper& other);
    GameWrapper& operator=(const GameWrapper& other);
    ~GameWrapper();

    bool IsInGame();
    bool IsInOnlineGame();
    // Both may refer to nothing: test IsNull first.
    ServerWrapper GetGameEventAsServer();
    SequenceWrapper GetMainSequence();

    void LogToChatbox(std::string message, std::string title);

    // Callbacks run after each run of the named game function, until
    // UnhookEventPost removes every post hook of that name.
    void HookEventPost(std::string eventName, std::function<void(std::string eventName)> callback);
    template <typename Caller>
    void HookEventWithCallerPost(
        std::string eventName,
        std::function<void(Caller caller, void* params, std::string eventName)> callback);
    void UnhookEventPost(std::string eventName);

    std::uintptr_t memory_address;
};

template <>
SDK_API void GameWrapper::HookEventWithCallerPost<PlayerControllerWrapper>(
    std::string eventName,
    std::function<void(PlayerControllerWrapper caller, void* params, std::string eventName)>
        callback);
