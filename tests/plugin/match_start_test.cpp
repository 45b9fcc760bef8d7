// At each match start that passes the gate, the match state goes
// back to regular time and, when asked, the settings are announced.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "handler_faults.h"
#include "host_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// Prefix of the chat lines expected below; console and game lines have prefixes of their own.
const std::string kTitle = "chat: Zanquil Plugin: ";

// One row of the announcement table: settings is a script run after the plugin is enabled, and
// chat is everything the following start must produce, in order. An empty chat means that the
// start has no effect at all.
struct Announcement {
    const char* name;
    const char* settings;
    Lines chat;
};

std::ostream& operator<<(std::ostream& os, const Announcement& a) {
    return os << a.name;
}

// The rows that announce nothing leave znq_stateinchat unset. With it on, the goals line and the
// overtime line are sent, and the goal difference line follows when overtime is enabled, so a row
// expects zero, two or three lines.
const Announcement kAnnouncements[] = {
    {"StateInChatOff", "", {}},
    {"StateInChatOffWithOvertime", "set znq_overtime 1\nset znq_scoretowin 20", {}},
    {"Defaults",
     "set znq_stateinchat 1",
     {kTitle + "Goals to win: 15", kTitle + "Overtime: disabled"}},
    {"TwentyWithOvertime",
     "set znq_stateinchat 1\nset znq_scoretowin 20\nset znq_overtime 1",
     {kTitle + "Goals to win: 20", kTitle + "Overtime: enabled",
      kTitle + "Goals difference to win in overtime: 2"}},
    {"One",
     "set znq_stateinchat 1\nset znq_scoretowin 1",
     {kTitle + "Goals to win: 1", kTitle + "Overtime: disabled"}},
    {"Fifty",
     "set znq_stateinchat 1\nset znq_scoretowin 50\nset znq_overtime 1",
     {kTitle + "Goals to win: 50", kTitle + "Overtime: enabled",
      kTitle + "Goals difference to win in overtime: 2"}},
    {"OtherSettingsAreNotAnnounced",
     "set znq_stateinchat 1\nset znq_overtime_resetongoal 1\nset znq_ballgravity 3",
     {kTitle + "Goals to win: 15", kTitle + "Overtime: disabled"}},
    {"OvertimeTurnedOffAgain",
     "set znq_stateinchat 1\nset znq_overtime 1\nset znq_overtime 0",
     {kTitle + "Goals to win: 15", kTitle + "Overtime: disabled"}},
};

class MatchStartAnnouncement : public HostFixture,
                               public ::testing::WithParamInterface<Announcement> {};

// Pieces of the expected call sequence, joined with + after gate::kAll. Reading a setting takes
// two host calls, the lookup and then the value, so an extra or missing read changes the sequence.
const Calls kServerTest = {"GameWrapper::GetGameEventAsServer", "ActorWrapper::IsNull"};
const Calls kReadBool = {"CVarManagerWrapper::getCvar", "CVarWrapper::getBoolValue"};
const Calls kReadInt = {"CVarManagerWrapper::getCvar", "CVarWrapper::getIntValue"};
const Calls kChatCall = {"GameWrapper::LogToChatbox"};

}  // namespace

TEST_P(MatchStartAnnouncement, SendsTheAnnouncedLines) {
    play(std::string("set znq_enable 1\n") + GetParam().settings);
    EXPECT_EQ(effects("start"), GetParam().chat);
    // The wrappers obtained while handling the start must all have been released by the time it
    // returns.
    EXPECT_EQ(world.liveWrappers(), 0);
}

INSTANTIATE_TEST_SUITE_P(MatchStart, MatchStartAnnouncement, ::testing::ValuesIn(kAnnouncements),
                         caseName);

using MatchStart = HostFixture;

// The bool read first is znq_stateinchat, the int is znq_scoretowin and the second bool is
// znq_overtime. Each chat line goes out before the next setting is read. With overtime on, a third
// chat call follows with no read before it, because the goal difference is a field of the plugin
// and not a setting.
TEST_F(MatchStart, TheAnnouncementMakesTheseCallsInThisOrder) {
    play("set znq_enable 1\nset znq_stateinchat 1");
    EXPECT_EQ(calls("start"),
              gate::kAll + kServerTest + kReadBool + kReadInt + kChatCall + kReadBool + kChatCall);
    play("set znq_overtime 1");
    EXPECT_EQ(calls("start"), gate::kAll + kServerTest + kReadBool + kReadInt + kChatCall +
                                  kReadBool + kChatCall + kChatCall);
}

// The single read after the server test is znq_stateinchat itself. Overtime is switched on here to
// show that it is not looked up when nothing will be announced.
TEST_F(MatchStart, WithStateInChatOffNothingMoreIsRead) {
    play("set znq_enable 1\nset znq_overtime 1");
    EXPECT_EQ(calls("start"), gate::kAll + kServerTest + kReadBool);
}

// The gate still passes without a server; the null test on the server is what stops the handler,
// before znq_stateinchat is read.
TEST_F(MatchStart, WithoutAServerNothingIsReadOrSent) {
    play("set znq_enable 1\nset znq_stateinchat 1\nserver off");
    EXPECT_EQ(calls("start"), gate::kAll + kServerTest);
    EXPECT_EQ(effects("start"), Lines{});
}

// The goal at 16:0 does nothing because the match has already ended. The same kind of winning
// score after a start ends the game again, which it could not do if the ended state had survived.
TEST_F(MatchStart, AMatchStartPutsAnEndedMatchBackToRegularTime) {
    play("set znq_enable 1\nscore 15 0\nnotify");
    EXPECT_EQ(effects("score 16 0\nnotify"), Lines{});  // ended
    EXPECT_EQ(effects("start\nscore 15 0\nnotify"),
              (Lines{"console: Ending game", "game: EndGame"}));
}

TEST_F(MatchStart, AMatchStartPutsAnOvertimeBackToRegularTime) {
    play("set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify");
    EXPECT_EQ(effects("notify"), Lines{});  // in overtime: no second start
    // 15:15 can start an overtime only from regular time, so seeing it start again proves that the
    // overtime state was cleared.
    EXPECT_EQ(effects("start\nscore 15 15\nnotify"),
              (Lines{"console: Starting overtime", kTitle + "Starting overtime"}));
    // And after an overtime's end.
    play("score 17 15\nnotify");
    // The lead of two at 17:15 ended the overtime, so this start has to clear the ended state as
    // well.
    EXPECT_EQ(effects("start\nscore 15 15\nnotify"),
              (Lines{"console: Starting overtime", kTitle + "Starting overtime"}));
}

TEST_F(MatchStart, AClosedGateKeepsTheStateOfTheMatchBefore) {
    // A match that the plugin ended, then one started with the plugin off:
    // enabled during that match, the referee decides nothing in it.
    play("set znq_enable 1\nscore 15 0\nnotify\nset znq_enable 0\nstart\nset znq_enable 1");
    // Discards what the setup wrote, so that the checks below see only their own output.
    take();
    EXPECT_EQ(effects("score 15 0\nnotify"), Lines{});
    EXPECT_EQ(effects("score 20 0\nnotify"), Lines{});
    // Until the next match start that passes the gate.
    EXPECT_EQ(effects("start\nscore 15 0\nnotify"),
              (Lines{"console: Ending game", "game: EndGame"}));
}

// The unmarked map closes the gate for the start alone; the map is marked again before any goal is
// reported.
TEST_F(MatchStart, AStartOnAnUnmarkedMapKeepsTheOvertime) {
    play(
        "set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify\nmap unmarked\nstart\nmap "
        "marked");
    take();
    // Still in overtime: 15 : 15 starts nothing, a lead of two ends it.
    EXPECT_EQ(effects("score 15 15\nnotify"), Lines{});
    // 2:0 is far below the 15 goals of regular time but is a lead of two, so only a match still in
    // overtime can end on it.
    EXPECT_EQ(effects("score 2 0\nnotify"),
              (Lines{"console: Ending game after overtime", "game: StartNewGame",
                     "game: team 0 score 2", "game: team 1 score 0", "game: EndGame"}));
}

// The server is gone only during the start. The game can end again once it is back, so the state
// must be cleared before the server is asked for.
TEST_F(MatchStart, WithoutAServerTheStateIsStillCleared) {
    play("set znq_enable 1\nset znq_stateinchat 1\nscore 15 0\nnotify\nserver off");
    take();
    EXPECT_EQ(effects("start"), Lines{});
    EXPECT_EQ(effects("server on\nscore 15 0\nnotify"),
              (Lines{"console: Ending game", "game: EndGame"}));
}

// Here the handler stops after reading znq_stateinchat, and the overtime state has to be cleared
// by then.
TEST_F(MatchStart, WithStateInChatOffTheStateIsStillCleared) {
    play("set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify");
    take();
    EXPECT_EQ(effects("start"), Lines{});
    EXPECT_EQ(effects("score 15 15\nnotify"),
              (Lines{"console: Starting overtime", kTitle + "Starting overtime"}));
}

TEST_F(MatchStart, ChangingASettingDuringAMatchSendsNothing) {
    play("set znq_enable 1\nset znq_stateinchat 1\nstart");
    take();
    EXPECT_EQ(effects("set znq_scoretowin 20\nset znq_overtime 1\nset znq_stateinchat 0\nset "
                      "znq_stateinchat 1"),
              Lines{});
    // The new values show up at the next start, since the handler reads the settings afresh each
    // time.
    EXPECT_EQ(effects("start"), (Lines{kTitle + "Goals to win: 20", kTitle + "Overtime: enabled",
                                       kTitle + "Goals difference to win in overtime: 2"}));
}

TEST_F(MatchStart, TheGoalDifferenceIsTwoAtEveryMatchAndAfterALoad) {
    play("set znq_enable 1\nset znq_stateinchat 1\nset znq_overtime 1");
    const std::string line = kTitle + "Goals difference to win in overtime: 2";
    for (int match = 0; match < 3; ++match) {
        // Each round plays an overtime through to its end at 17:15, so a difference altered by
        // play would show in the next round. Index 2 is the third announced line, and at() throws
        // if fewer lines were sent.
        EXPECT_EQ(effects("start\nscore 15 15\nnotify\nscore 17 15\nnotify").at(2), line);
    }
    // The settings are not given again: they keep their values across the reload, while the
    // difference is set anew by the load.
    play("unload\nload");
    EXPECT_EQ(effects("start").at(2), line);
}

TEST_F(MatchStart, ScoresAreSetToZeroByTheGameNotByThePlugin) {
    play("set znq_enable 1\nset znq_stateinchat 1\nscore 4 7");
    const Calls made = calls("start");
    // The scores do go from 4:7 to 0:0, yet no SetScore call appears among those made during the
    // start.
    EXPECT_EQ(std::count(made.begin(), made.end(), "TeamWrapper::SetScore"), 0);
    EXPECT_EQ(world.gameState().score(0), 0);
    EXPECT_EQ(world.gameState().score(1), 0);
}

// --- the handler lets every fault through, keeping what it did before; what
// is played after shows the match state was cleared first

namespace {

// Both rows begin from a state that would block what is played last: an overtime in the first, an
// ended match in the second. In the first, the second chat call fails, so only the goals line gets
// out; in the second, nothing is sent.
const HandlerFault kStartFaults[] = {
    {"AFaultWhileAnnouncingKeepsTheLinesSentAndTheClearedState",
     "set znq_enable 1\nset znq_stateinchat 1\nset znq_overtime 1\nscore 15 15\nnotify",
     "start",
     host::World::kMatchStarted,
     "GameWrapper::LogToChatbox",
     2,
     {kTitle + "Goals to win: 15"},
     "score 15 15\nnotify",
     {"console: Starting overtime", kTitle + "Starting overtime"}},
    {"AFaultInGettingTheServerComesAfterTheStateIsCleared",
     "set znq_enable 1\nset znq_stateinchat 1\nscore 15 0\nnotify",
     "start",
     host::World::kMatchStarted,
     "GameWrapper::GetGameEventAsServer",
     1,
     {},
     "score 15 0\nnotify",
     {"console: Ending game", "game: EndGame"}},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(MatchStart, HandlerFaults, ::testing::ValuesIn(kStartFaults), caseName);

TEST_F(MatchStart, AFaultInReadingASettingSendsNothingMore) {
    play("set znq_enable 1\nset znq_stateinchat 1");
    // The int is read before the first chat line is sent, so only the exception is reported.
    EXPECT_EQ(effects("fail CVarWrapper::getIntValue\nstart"),
              Lines{hostException(host::World::kMatchStarted, "CVarWrapper::getIntValue")});
    // The goals line is already out when the third bool read fails, and it stays sent.
    EXPECT_EQ(effects("fail CVarWrapper::getBoolValue 3\nstart"),  // gate, stateinchat, overtime
              (Lines{kTitle + "Goals to win: 15",
                     hostException(host::World::kMatchStarted, "CVarWrapper::getBoolValue")}));
    EXPECT_EQ(world.liveWrappers(), 0);
}
