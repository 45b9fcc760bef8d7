// The goal referee: a setting changed during the match, then goal after
// goal.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "goal_referee_lines.h"
#include "host_fixture.h"

using namespace referee_lines;

namespace {

// Steps share one match, so a command starts from the scores and flags its predecessors left.
struct Step {
    const char* command;
    Lines effects;
};

struct SettingChange {
    const char* name;
    std::string setup;  // the match so far, and the change
    std::vector<Step> steps;
};

std::ostream& operator<<(std::ostream& os, const SettingChange& c) {
    return os << c.name;
}

// Overtime, from 15 : 15.
const std::string kInOvertime = "set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify\n";

// With the target lowered to 10, 12 : 12 and 13 : 13 are past it, and a tie starts overtime only
// when exactly on it; 15 : 13 then ends by a lead of two. With a target of 40, overtime still ends
// at 17 : 15, since the lead alone counts there.
const SettingChange kSettingChanges[] = {
    {"AScoreToWinLoweredBelowATieNeverStartsOvertime",
     "set znq_enable 1\nset znq_overtime 1\nscore 12 12\nnotify\nset znq_scoretowin 10",
     {{"notify", kPlayOn},  // 12 : 12
      {"score 13 12\nnotify", kPlayOn},
      {"score 13 13\nnotify", kPlayOn},
      {"score 14 13\nnotify", kPlayOn},
      {"score 15 13\nnotify", kRegularEnd}}},
    {"InOvertimeTheScoreToWinPlaysNoPart",
     kInOvertime + "set znq_scoretowin 40",
     {{"score 16 15\nnotify", kPlayOn}, {"score 17 15\nnotify", overtimeEnd(17, 15)}}},
    {"OvertimeTurnedOffDuringOvertimeEndsTheMatchRegularly",
     kInOvertime + "set znq_overtime 0",
     {{"score 16 15\nnotify", kRegularEnd},  // no StartNewGame, no restore
      {"score 18 15\nnotify", kPlayOn}}},
    {"ResetOnGoalTurnedOnDuringOvertimeChangesNothing",
     kInOvertime + "set znq_overtime_resetongoal 1",
     {{"score 16 15\nnotify", kPlayOn},
      {"score 16 16\nnotify", kPlayOn},
      {"score 18 16\nnotify", overtimeEnd(18, 16)}}},
};

// HostFixture is already a gtest fixture, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class SettingChangedDuringTheMatch : public HostFixture,
                                     public ::testing::WithParamInterface<SettingChange> {};

}  // namespace

TEST_P(SettingChangedDuringTheMatch, TakesEffectAtTheNextGoal) {
    const SettingChange& c = GetParam();
    play(c.setup);
    // Setups that enter overtime have written lines of their own, which must not be counted with
    // the first step's.
    take();
    for (const Step& step : c.steps) EXPECT_EQ(effects(step.command), step.effects) << step.command;
    EXPECT_EQ(world.liveWrappers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Referee, SettingChangedDuringTheMatch,
                         ::testing::ValuesIn(kSettingChanges), caseName);
