#pragma once

#include <vector>

#include "world.h"

// What ZanquilPlugin registers at load, as the host must see it. The checks
// that compare against it say so in their detail; the host knows the plugin
// only through the loading contract, so this is written out here.
namespace host::validate::zanquil {

inline constexpr const char* kProfileNote = "ZanquilPlugin's own";

inline std::vector<CvarRegistration> cvars() {
    return {
        {"znq_enable", "0", "Enable zanquil plugin", true, true, 0.0f, true, 1.0f, true},
        {"znq_stateinchat", "0", "Show state info in chat", true, true, 0.0f, true, 1.0f, true},
        {"znq_scoretowin", "15", "Match score to win", true, true, 1.0f, true, 50.0f, true},
        {"znq_overtime", "0", "Enable overtime", true, true, 0.0f, true, 1.0f, true},
        {"znq_overtime_resetongoal", "0", "Reset players position on overtime goal", true, true,
         0.0f, true, 1.0f, true},
        {"znq_ballgravity", "1", "Change ball gravity", true, false, 0.0f, false, 0.0f, true},
    };
}

struct ExpectedHook {
    const char* event;
    HookKind kind;
};

inline constexpr ExpectedHook kHooks[] = {
    {World::kMatchStarted, HookKind::Post},
    {World::kBallSpawned, HookKind::Post},
    {World::kGoalScored, HookKind::WithCallerPost},
};

}  // namespace host::validate::zanquil
