#pragma once

#include <cstdint>

#include "bakkesmod/sdk_api.h"
#include "bakkesmod/wrappers/teams.h"

class SDK_API ActorWrapper {
public:
    explicit ActorWrapper(std::uintptr_t mem);
    ActorWrapper(const ActorWrapper& other);
    ActorWrapper& operator=(const ActorWrapper& other);
    ~ActorWrapper();

    bool IsNull() const;

    std::uintptr_t memory_address;
};

class SDK_API BallWrapper : public ActorWrapper {
public:
    explicit BallWrapper(std::uintptr_t mem);

    void SetBallGravityScale(float scale);
};

class SDK_API TeamGameEventWrapper : public ActorWrapper {
public:
    explicit TeamGameEventWrapper(std::uintptr_t mem);
};

// The running match as seen by the server.
class SDK_API ServerWrapper : public TeamGameEventWrapper {
public:
    explicit ServerWrapper(std::uintptr_t mem);

    BallWrapper GetBall();
    // A new list at each call; index 0 and 1 keep denoting the same sides,
    // also after StartNewGame.
    ArrayWrapper<TeamWrapper> GetTeams();
    void EndGame();
    void StartOvertime();
    void StartNewGame();
};
