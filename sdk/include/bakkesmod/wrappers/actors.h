#pragma once

#include "bakkesmod/wrappers/teams.h"
#include "bakkesmod/wrappers/wrapper_rules.h"

class SDK_API ActorWrapper {
public:
    explicit ActorWrapper(std::uintptr_t mem);
    ActorWrapper(const ActorWrapper& other);
    ActorWrapper& operator=(const ActorWrapper& other);
    ~ActorWrapper();

    // [reads] True when the wrapper refers to nothing, in which case every other operation on
    // it throws std::logic_error.
    bool IsNull() const;

    std::uintptr_t memory_address;
};

class SDK_API BallWrapper : public ActorWrapper {
public:
    explicit BallWrapper(std::uintptr_t mem);

    // [changes] Scales this ball's gravity; any value is taken as given, 0 and negatives
    // included.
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

    // [reads] The match's current ball; refers to nothing while there is none.
    BallWrapper GetBall();
    // [reads] A new list at each call; index 0 and 1 keep denoting the same sides, also after
    // StartNewGame.
    ArrayWrapper<TeamWrapper> GetTeams();
    // [changes] Ends the match.
    void EndGame();
    // [changes] Puts the match into overtime.
    void StartOvertime();
    // [changes] Starts a new game with both scores at 0; this server stays the one that runs
    // it.
    void StartNewGame();
};
