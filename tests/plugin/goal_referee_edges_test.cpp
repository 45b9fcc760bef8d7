// The goal referee: its further edges (repeated notifications, controllers,
// the fewest teams, consecutive matches, signed scores, the order of lines).
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "goal_referee_lines.h"
#include "host_fixture.h"

using namespace referee_lines;

namespace {

using Referee = HostFixture;

}  // namespace

TEST_F(Referee, ARepeatedNotificationChangesNothing) {
    play("set znq_enable 1\nset znq_overtime 1\nplayers 3\nscore 14 14");
    take();
    // Three controllers, three notifications of each goal.
    EXPECT_EQ(effects("goal 0"), kPlayOn);
    EXPECT_EQ(effects("goal 1"), kOvertimeStartNoReset);  // once: the flag blocks a second start
    EXPECT_EQ(effects("goal 0"), kPlayOn);
    EXPECT_EQ(effects("goal 0"), overtimeEnd(17, 15));  // once: gameEnded blocks all
    EXPECT_EQ(effects("notify\nnotify"), kPlayOn);
    EXPECT_EQ(world.liveWrappers(), 0);
}

TEST_F(Referee, NoControllerNoNotification) {
    play("set znq_enable 1\nplayers 0\nscore 14 0");
    EXPECT_EQ(everything("goal 0\nnotify"), Lines{});
    EXPECT_EQ(effects("players 1\nnotify"), kRegularEnd);
}

TEST_F(Referee, TheControllerThatRanTheEventPlaysNoPart) {
    play("set znq_enable 1\nscore 15 0");
    take();
    world.fire(host::World::kGoalScored);  // a caller that refers to nothing
    EXPECT_EQ(take(false), kRegularEnd);
    EXPECT_EQ(world.liveWrappers(), 0);
}

TEST_F(Referee, ScoreToWinOneWithOvertime) {
    play("set znq_enable 1\nset znq_overtime 1\nset znq_scoretowin 1");
    EXPECT_EQ(effects("start\ngoal 0"), kPlayOn);              // 1 : 0
    EXPECT_EQ(effects("goal 1"), kOvertimeStartNoReset);       // 1 : 1
    EXPECT_EQ(effects("start\ngoal 0\ngoal 0"), kRegularEnd);  // 2 : 0
}

TEST_F(Referee, WithoutResetOnGoalTheOvertimeEndIsTheSame) {
    play("set znq_enable 1\nset znq_overtime 1\nscore 15 15");
    EXPECT_EQ(effects("notify"), kOvertimeStartNoReset);
    EXPECT_EQ(effects("score 15 17\nnotify"), overtimeEnd(15, 17));
}

TEST_F(Referee, WithFewerThanTwoTeamsBothScoresCountAsZero) {
    for (const char* teams : {"teams 0", "teams 1"}) {
        SCOPED_TRACE(teams);
        play(std::string("start\nset znq_enable 1\nset znq_overtime 0\n") + teams);
        take();
        EXPECT_EQ(calls("score 15 0\nnotify"),
                  (gate::kAll + kServer + referee::kTeams + referee::kSettings));
        EXPECT_EQ(effects("score 30 30\nnotify"), kPlayOn);
        EXPECT_EQ(effects("set znq_overtime 1\nset znq_scoretowin 1\nscore 1 1\nnotify"), kPlayOn);
        play("teams 2\nset znq_scoretowin 15");
    }
}

TEST_F(Referee, WithFewerThanTwoTeamsAfterTheNewGameTheScoresAreNotRestored) {
    play("set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify\nscore 17 15");
    take();
    // The new game leaves a team list of one side.
    world.setSink([this](const std::string& line) {
        lines.push_back(line);
        if (line == "game: StartNewGame") world.gameState().setTeamCount(1);
    });
    EXPECT_EQ(calls("notify"), (gate::kAll + kServer + referee::kScores + referee::kSettings +
                                referee::kNewGame + referee::kEndGame));
    EXPECT_EQ(world.gameState().score(0), 0);
    EXPECT_EQ(world.gameState().score(1), 0);
    EXPECT_EQ(world.gameState().phase(), host::Phase::ended);
    EXPECT_EQ(world.liveWrappers(), 0);
    // gameEnded was set all the same.
    play("teams 2");
    EXPECT_EQ(effects("score 17 15\nnotify"), kPlayOn);
}

TEST_F(Referee, ConsecutiveMatchesAreEachRefereed) {
    play("set znq_enable 1");
    for (int match = 0; match < 3; ++match) {
        SCOPED_TRACE(match);
        play("start");
        take();
        for (int goal = 1; goal < 15; ++goal)
            EXPECT_EQ(effects(goal % 2 ? "goal 0" : "goal 1"), kPlayOn);
        // 7 : 7 after fourteen goals; side 0 runs away.
        for (int goal = 8; goal < 15; ++goal) EXPECT_EQ(effects("goal 0"), kPlayOn);
        EXPECT_EQ(effects("goal 0"), kRegularEnd);  // 15 : 7
        EXPECT_EQ(effects("goal 1"), kPlayOn);
    }
}

// The scenario language has no negative score; a game that gave one is
// still compared signed, so the scores are set in the game itself.
TEST_F(Referee, NegativeScoresAreComparedSigned) {
    const auto scores = [this](int s0, int s1) {
        world.gameState().setScore(0, s0);
        world.gameState().setScore(1, s1);
    };
    play("set znq_enable 1");
    scores(-3, 15);
    EXPECT_EQ(effects("notify"), kRegularEnd);
    play("start\nset znq_overtime 1");
    scores(15, -20);
    EXPECT_EQ(effects("notify"), kRegularEnd);  // lead 35
    play("start");
    scores(-15, -15);
    EXPECT_EQ(effects("notify"), kPlayOn);
}

TEST_F(Referee, OvertimeStartWritesTheConsoleLineBeforeTheChatLine) {
    play("set znq_enable 1\nset znq_overtime 1\nset znq_stateinchat 0\nscore 15 15");
    const Lines all = everything("notify");
    const auto console = std::find(all.begin(), all.end(), "console: Starting overtime");
    const auto chat = std::find(all.begin(), all.end(), kChatLine + "Starting overtime");
    ASSERT_NE(console, all.end());
    ASSERT_NE(chat, all.end());
    EXPECT_LT(console, chat);
}
