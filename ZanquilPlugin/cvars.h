/*
 * Holds the names, defaults and bounds of the settings in one table, which onLoad walks to
 * register them with the console. The handlers then look values up by the same name constants.
 */
#pragma once

// The plugin's console variables, in the order they are registered. The
// same texts serve registration and every read.
namespace cvars {

inline constexpr const char* kEnable = "znq_enable";
inline constexpr const char* kStateInChat = "znq_stateinchat";
inline constexpr const char* kScoreToWin = "znq_scoretowin";
inline constexpr const char* kOvertime = "znq_overtime";
inline constexpr const char* kOvertimeResetOnGoal = "znq_overtime_resetongoal";
inline constexpr const char* kBallGravity = "znq_ballgravity";

struct Definition {
    const char* name;
    const char* defaultValue;
    const char* description;
    // Each bound counts only with its flag set. Ball gravity has both flags off, so its two zeros
    // are mere fillers, not a range of 0 to 0.
    bool hasMin;
    float min;
    bool hasMax;
    float max;
};

inline constexpr Definition kAll[] = {
    {kEnable, "0", "Enable zanquil plugin", true, 0.0f, true, 1.0f},
    {kStateInChat, "0", "Show state info in chat", true, 0.0f, true, 1.0f},
    {kScoreToWin, "15", "Match score to win", true, 1.0f, true, 50.0f},
    {kOvertime, "0", "Enable overtime", true, 0.0f, true, 1.0f},
    {kOvertimeResetOnGoal, "0", "Reset players position on overtime goal", true, 0.0f, true, 1.0f},
    {kBallGravity, "1", "Change ball gravity", false, 0.0f, false, 0.0f},
};

}  // namespace cvars
