#pragma once

#include <string>
#include <vector>

#include "pluginsdk/console_registry.h"
#include "pluginsdk/hook_registry.h"
#include "pluginsdk/world.h"

// ZanquilPlugin as the host side expects it: what it registers and hooks at
// load, the texts it shows, and the host calls its handlers make, step by
// step. The validator, the tests, the test modules and the benchmarks read
// it from here, and the host's programs give its marker to the world they
// make; the module holds its own copy (it is what is checked), and so does
// the reference model (it is the independent oracle). The host knows the
// plugin only through the loading contract, so this is written out.
namespace host::zanquil {

inline constexpr const char* kProfileNote = "ZanquilPlugin's own";

// The console variables, by name.
inline constexpr const char* kEnable = "znq_enable";
inline constexpr const char* kStateInChat = "znq_stateinchat";
inline constexpr const char* kScoreToWin = "znq_scoretowin";
inline constexpr const char* kOvertime = "znq_overtime";
inline constexpr const char* kOvertimeResetOnGoal = "znq_overtime_resetongoal";
inline constexpr const char* kBallGravity = "znq_ballgravity";

// A variable held between two bounds, listed in the menu and kept in the
// config, as all but one of the plugin's are.
inline CvarRegistration bounded(const char* name, const char* defaultValue, const char* description,
                                float min, float max) {
    return {.name = name,
            .defaultValue = defaultValue,
            .description = description,
            .searchable = true,
            .hasMin = true,
            .min = min,
            .hasMax = true,
            .max = max,
            .saveToCfg = true};
}

// Every registration of onLoad, in its order, with all its arguments.
inline std::vector<CvarRegistration> cvars() {
    return {
        bounded(kEnable, "0", "Enable zanquil plugin", 0.0f, 1.0f),
        bounded(kStateInChat, "0", "Show state info in chat", 0.0f, 1.0f),
        bounded(kScoreToWin, "15", "Match score to win", 1.0f, 50.0f),
        bounded(kOvertime, "0", "Enable overtime", 0.0f, 1.0f),
        bounded(kOvertimeResetOnGoal, "0", "Reset players position on overtime goal", 0.0f, 1.0f),
        {.name = kBallGravity,
         .defaultValue = "1",
         .description = "Change ball gravity",
         .searchable = true,
         .hasMin = false,
         .min = 0.0f,
         .hasMax = false,
         .max = 0.0f,
         .saveToCfg = true},
    };
}

struct ExpectedHook {
    const char* event;
    HookKind kind;
};

// The hooks of onLoad, in its order; the events are the game's own.
inline constexpr ExpectedHook kHooks[] = {
    {World::kMatchStarted, HookKind::post},
    {World::kBallSpawned, HookKind::post},
    {World::kGoalScored, HookKind::withCallerPost},
};

// The main-sequence variable the activation gate looks for (a world made
// with it has its map marked), and the title of the plugin's chat messages.
inline constexpr const char* kMarker = "GameInfo_Pirravel";
inline constexpr const char* kChatTitle = "Zanquil Plugin";

// Host calls in the order a handler makes them ("Class::operation").
using Calls = std::vector<std::string>;

inline Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The activation gate, step by step; each step's calls are made only when
// every step before it has passed.
namespace gate {
inline const Calls kInGame = {"GameWrapper::IsInGame"};
inline const Calls kOnline = {"GameWrapper::IsInOnlineGame"};
inline const Calls kEnabled = {"CVarManagerWrapper::getCvar", "CVarWrapper::getBoolValue"};
inline const Calls kSequence = {"GameWrapper::GetMainSequence", "SequenceObjectWrapper::IsNull"};
inline const Calls kTable = {"SequenceWrapper::GetAllSequenceVariables"};
inline const Calls kIsBool = {"SequenceVariableWrapper::IsBool"};
inline const Calls kGetBool = {"SequenceVariableWrapper::GetBool"};
// Steps 1-3, which a fault must get through, and 4-7, which may swallow one.
inline const Calls kUpToEnabled = kInGame + kOnline + kEnabled;
inline const Calls kMarkerSteps = kSequence + kTable + kIsBool + kGetBool;
// Every step, as when the gate opens.
inline const Calls kAll = kUpToEnabled + kMarkerSteps;
}  // namespace gate

// The server test every handler makes once the gate is open.
inline const Calls kServer = {"GameWrapper::GetGameEventAsServer", "ActorWrapper::IsNull"};

// The ball handler after its server test: the ball, then the gravity step,
// which may swallow a fault.
namespace ball {
inline const Calls kBall = {"ServerWrapper::GetBall", "ActorWrapper::IsNull"};
inline const Calls kGravity = {"CVarManagerWrapper::getCvar", "CVarWrapper::getFloatValue",
                               "BallWrapper::SetBallGravityScale"};
}  // namespace ball

// The goal referee after its server test: the scores, the settings, then
// what its decision calls.
namespace referee {
// The team list and its size; each side's score only when it holds both.
inline const Calls kTeams = {"ServerWrapper::GetTeams", "ArrayWrapper::Count"};
inline const Calls kScores = kTeams + Calls{"ArrayWrapper::Get", "TeamWrapper::GetScore",
                                            "ArrayWrapper::Get", "TeamWrapper::GetScore"};
inline const Calls kSettings = {"CVarManagerWrapper::getCvar", "CVarWrapper::getIntValue",
                                "CVarManagerWrapper::getCvar", "CVarWrapper::getBoolValue"};
inline const Calls kRegularEnd = {"CVarManagerWrapper::log", "ServerWrapper::EndGame"};
// The overtime start up to the reset flag, which StartOvertime follows when
// it is on.
inline const Calls kOvertimeStart = {"CVarManagerWrapper::log", "GameWrapper::LogToChatbox",
                                     "CVarManagerWrapper::getCvar", "CVarWrapper::getBoolValue"};
inline const Calls kStartOvertime = {"ServerWrapper::StartOvertime"};
// The new game, then each side's score set again when the list holds both.
inline const Calls kNewGame =
    Calls{"CVarManagerWrapper::log", "ServerWrapper::StartNewGame"} + kTeams;
inline const Calls kRestoreScores = {"ServerWrapper::GetTeams", "ArrayWrapper::Get",
                                     "TeamWrapper::SetScore",   "ServerWrapper::GetTeams",
                                     "ArrayWrapper::Get",       "TeamWrapper::SetScore"};
inline const Calls kEndGame = {"ServerWrapper::EndGame"};
inline const Calls kOvertimeEnd = kNewGame + kRestoreScores + kEndGame;
}  // namespace referee

}  // namespace host::zanquil
