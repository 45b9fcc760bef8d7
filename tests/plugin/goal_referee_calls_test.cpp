// The goal referee: the exact host calls of each of its decisions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "goal_referee_lines.h"
#include "host_fixture.h"

using namespace referee_lines;

namespace {

using Referee = HostFixture;

}  // namespace

// Neither case decides, though by different rules: 14:14 is short of 15, and 15:14 with overtime
// on has a lead of 1 where 2 is needed. Equal call lists show that the settings are read in full
// either way.
TEST_F(Referee, PlayGoingOnReadsTheScoresThenTheSettings) {
    play("set znq_enable 1\nscore 14 14");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + referee::kScores + referee::kSettings);
    play("set znq_overtime 1\nscore 15 14");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + referee::kScores + referee::kSettings);
}

TEST_F(Referee, TheRegularEndLogsThenEndsTheGame) {
    play("set znq_enable 1\nscore 15 14");
    EXPECT_EQ(calls("notify"),
              gate::kAll + kServer + referee::kScores + referee::kSettings + referee::kRegularEnd);
    // The first half left the match ended, so without this start the second notification would
    // stop after the scores. 16:14 has the lead of 2 that overtime asks for.
    play("start\nset znq_overtime 1\nscore 16 14");
    EXPECT_EQ(calls("notify"),
              gate::kAll + kServer + referee::kScores + referee::kSettings + referee::kRegularEnd);
}

TEST_F(Referee, TheOvertimeStartReadsTheResetFlagOnlyThen) {
    play("set znq_enable 1\nset znq_overtime 1\nset znq_overtime_resetongoal 1\nscore 15 15");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + referee::kScores + referee::kSettings +
                                   referee::kOvertimeStart + referee::kStartOvertime);
    // A new start leaves overtime again; still in it, a second 15:15 would decide nothing and the
    // shorter call list would prove nothing about the flag.
    play("start\nset znq_overtime_resetongoal 0\nscore 15 15");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + referee::kScores + referee::kSettings +
                                   referee::kOvertimeStart);
    EXPECT_EQ(world.gameState().phase(),
              host::Phase::playing);  // the game's own overtime was not started
}

TEST_F(Referee, TheOvertimeEndStartsANewGameRestoresTheScoresAndEndsTheGame) {
    play("set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify\nscore 17 15");
    EXPECT_EQ(calls("notify"),
              gate::kAll + kServer + referee::kScores + referee::kSettings + referee::kOvertimeEnd);
    // Starting a new game clears the scores, so 17 and 15 here can only come from the plugin
    // writing them back before it ends the game.
    EXPECT_EQ(world.gameState().score(0), 17);
    EXPECT_EQ(world.gameState().score(1), 15);
    EXPECT_EQ(world.gameState().phase(), host::Phase::ended);
}

TEST_F(Referee, AnEndedMatchReadsTheTwoScoresAndNothingMore) {
    // 16:14 would be a regular end in a running match. That the settings are not read shows the
    // ended check comes before them.
    play("set znq_enable 1\nscore 15 0\nnotify\nscore 16 14");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + referee::kScores);
    play("set znq_overtime 1\nstart\nscore 15 15\nnotify\nscore 17 15\nnotify\nscore 30 30");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + referee::kScores);
}

TEST_F(Referee, WithoutAServerTheNotificationIsIgnored) {
    play("set znq_enable 1\nscore 15 0\nserver off");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer);
    EXPECT_EQ(effects("notify"), Lines{});
    // No state changed: with the server back, the end comes.
    EXPECT_EQ(effects("server on\nnotify"), kRegularEnd);
}

// The gate stops at its first failing step: with the plugin not enabled that is the third, and in
// the menu it is the first, even though the plugin is enabled by then.
TEST_F(Referee, AClosedGateMakesNoOtherCall) {
    play("score 15 0");
    EXPECT_EQ(calls("notify"), gate::kInGame + gate::kOnline + gate::kEnabled);
    play("set znq_enable 1\ngame menu");
    EXPECT_EQ(calls("notify"), gate::kInGame);
}
