// The goal referee. The worked tables for N = 15 and D = 2, then
// the further edges, the exact calls of each decision and the order of flag
// writes and server calls.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_fixture.h"
#include "transcript.h"

namespace {

using Lines = std::vector<std::string>;

const std::string kChatLine = "chat: Zanquil Plugin: ";

// The case tables below copy these lists while they are initialised, so the lists must stay
// defined above them.
const Lines kPlayOn = {};
const Lines kRegularEnd = {"console: Ending game", "game: EndGame"};
const Lines kOvertimeStart = {"console: Starting overtime", kChatLine + "Starting overtime",
                              "game: StartOvertime"};
// Without the reset the referee still announces overtime and enters it; just the server call is
// left out.
const Lines kOvertimeStartNoReset = {"console: Starting overtime", kChatLine + "Starting overtime"};

// Takes the final scores because the new game wipes them and the referee writes them back, one
// line a side, before it ends the game.
Lines overtimeEnd(int s0, int s1) {
    return {host::consoleLine("Ending game after overtime"), host::startNewGameLine(),
            host::teamScoreLine(0, s0), host::teamScoreLine(1, s1), host::endGameLine()};
}

// Where the match stands before the score under test. The two ended states differ in how they were
// reached, by a regular end or out of overtime, and both must stay silent afterwards.
enum class Entry { Regular, Overtime, Ended, EndedAfterOvertime };

// Scenario text that brings a fresh match into the state.
std::string enter(Entry state, bool overtime) {
    // The states are reached by playing real goals' notifications, not by setting flags. Both
    // overtime states need the overtime setting on: with it off, 15 : 15 would end the match
    // regularly.
    switch (state) {
        case Entry::Regular: return "";
        case Entry::Overtime: return "score 15 15\nnotify\n";
        // With overtime on, 15 : 13 just meets the lead of two; with it off, reaching 15 is
        // enough.
        case Entry::Ended: return overtime ? "score 15 13\nnotify\n" : "score 15 0\nnotify\n";
        case Entry::EndedAfterOvertime: return "score 15 15\nnotify\nscore 17 15\nnotify\n";
    }
    // An enum can hold a value outside its enumerators, so the function needs a return after the
    // switch as well.
    return "";
}

// One row of a table: the two switches become settings, enter() plays the match into the state,
// and s0 : s1 is then set and notified. The outcome lists the lines written, not the host calls
// made.
struct WorkedCase {
    const char* name;
    bool overtime;
    bool resetOnGoal;
    Entry state;
    int s0, s1;
    Lines outcome;
};

// gtest prints the parameter of a failed case through this operator; without it the struct would
// be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const WorkedCase& c) {
    return os << c.name;
}

// With overtime off the lead plays no part: one side at 15 or more ends the match. So 15 : 14 ends
// it, and so does the tie 15 : 15, while 14 : 14 plays on.
const WorkedCase kOvertimeOff[] = {
    {"Regular_14_14_PlayGoesOn", false, false, Entry::Regular, 14, 14, kPlayOn},
    {"Regular_15_14_RegularEnd", false, false, Entry::Regular, 15, 14, kRegularEnd},
    {"Regular_14_15_RegularEnd", false, false, Entry::Regular, 14, 15, kRegularEnd},
    {"Regular_15_3_RegularEnd", false, false, Entry::Regular, 15, 3, kRegularEnd},
    {"Ended_16_14_Nothing", false, false, Entry::Ended, 16, 14, kPlayOn},
    // Around the table.
    {"Regular_15_15_RegularEnd", false, false, Entry::Regular, 15, 15, kRegularEnd},
    {"Regular_0_0_PlayGoesOn", false, false, Entry::Regular, 0, 0, kPlayOn},
    {"Regular_3_20_RegularEnd", false, false, Entry::Regular, 3, 20, kRegularEnd},
    {"Ended_15_0_Nothing", false, false, Entry::Ended, 15, 0, kPlayOn},
};

// With overtime on, the regular ends have a side at 15 or more and a lead of at least two: 16 : 14
// ends, 16 : 15 does not. Overtime starts from a tie exactly at 15, so 16 : 16 plays on. Once in
// overtime, 20 : 18 ends the match by its lead of two.
const WorkedCase kOvertimeOn[] = {
    {"Regular_15_14_PlayGoesOn", true, true, Entry::Regular, 15, 14, kPlayOn},
    {"Regular_14_15_PlayGoesOn", true, true, Entry::Regular, 14, 15, kPlayOn},
    {"Regular_15_13_RegularEnd", true, true, Entry::Regular, 15, 13, kRegularEnd},
    {"Regular_13_15_RegularEnd", true, true, Entry::Regular, 13, 15, kRegularEnd},
    {"Regular_16_14_RegularEnd", true, true, Entry::Regular, 16, 14, kRegularEnd},
    {"Regular_14_16_RegularEnd", true, true, Entry::Regular, 14, 16, kRegularEnd},
    {"Regular_15_15_OvertimeStart", true, true, Entry::Regular, 15, 15, kOvertimeStart},
    {"Regular_15_15_OvertimeStartWithoutReset", true, false, Entry::Regular, 15, 15,
     kOvertimeStartNoReset},
    {"Overtime_15_15_Nothing", true, true, Entry::Overtime, 15, 15, kPlayOn},
    {"Overtime_16_15_PlayGoesOn", true, true, Entry::Overtime, 16, 15, kPlayOn},
    {"Overtime_16_16_PlayGoesOn", true, true, Entry::Overtime, 16, 16, kPlayOn},
    {"Overtime_17_15_OvertimeEnd", true, true, Entry::Overtime, 17, 15, overtimeEnd(17, 15)},
    {"Overtime_18_20_OvertimeEnd", true, true, Entry::Overtime, 18, 20, overtimeEnd(18, 20)},
    {"Ended_15_15_Nothing", true, true, Entry::Ended, 15, 15, kPlayOn},
    {"Ended_17_15_Nothing", true, true, Entry::Ended, 17, 15, kPlayOn},
    {"Ended_20_0_Nothing", true, true, Entry::Ended, 20, 0, kPlayOn},
    {"EndedAfterOvertime_15_15_Nothing", true, true, Entry::EndedAfterOvertime, 15, 15, kPlayOn},
    {"EndedAfterOvertime_19_17_Nothing", true, true, Entry::EndedAfterOvertime, 19, 17, kPlayOn},
    // Around the table.
    {"Regular_14_14_PlayGoesOn", true, true, Entry::Regular, 14, 14, kPlayOn},
    {"Regular_16_15_PlayGoesOn", true, true, Entry::Regular, 16, 15, kPlayOn},
    {"Regular_16_16_PlayGoesOn", true, true, Entry::Regular, 16, 16, kPlayOn},
    {"Regular_20_3_RegularEnd", true, true, Entry::Regular, 20, 3, kRegularEnd},
    {"Overtime_15_16_PlayGoesOn", true, true, Entry::Overtime, 15, 16, kPlayOn},
    {"Overtime_15_17_OvertimeEnd", true, true, Entry::Overtime, 15, 17, overtimeEnd(15, 17)},
    {"Overtime_17_17_PlayGoesOn", true, true, Entry::Overtime, 17, 17, kPlayOn},
    // The overtime end needs the lead to equal D: a jump past it decides nothing.
    {"Overtime_18_15_Nothing", true, true, Entry::Overtime, 18, 15, kPlayOn},
    {"Overtime_15_30_Nothing", true, true, Entry::Overtime, 15, 30, kPlayOn},
    {"Overtime_17_15_OvertimeEndWithoutReset", true, false, Entry::Overtime, 17, 15,
     overtimeEnd(17, 15)},
};

// HostFixture already brings the gtest base class, so the parameter is mixed in through
// WithParamInterface; TestWithParam would bring that base in twice.
class WorkedTable : public HostFixture, public ::testing::WithParamInterface<WorkedCase> {};

}  // namespace

// Each row runs in a fixture of its own, so no flag or setting carries over from the row before.
TEST_P(WorkedTable, GivesTheWorkedOutcome) {
    const WorkedCase& c = GetParam();
    std::string setup = "set znq_enable 1\n";
    if (c.overtime) setup += "set znq_overtime 1\n";
    if (c.resetOnGoal) setup += "set znq_overtime_resetongoal 1\n";
    play(setup + enter(c.state, c.overtime));
    // Reaching a state writes lines too, an ending for Entry::Ended for example; they are taken
    // here so that the comparison sees the last notification alone.
    take();
    EXPECT_EQ(effects("score " + std::to_string(c.s0) + " " + std::to_string(c.s1) + "\nnotify"),
              c.outcome);
    // Whatever the outcome, the handler must have released every wrapper it obtained by the time
    // it returns.
    EXPECT_EQ(world.liveWrappers(), 0);
}

// Case names must be unique within a suite. The prefixes keep the tables apart, since
// Regular_14_14_PlayGoesOn stands in both.
INSTANTIATE_TEST_SUITE_P(OvertimeOff, WorkedTable, ::testing::ValuesIn(kOvertimeOff),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(OvertimeOn, WorkedTable, ::testing::ValuesIn(kOvertimeOn),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// The team list is fetched once and counted before either side is read, so a list that is too
// short is noticed before any Get.
const Calls kScores = {"ServerWrapper::GetTeams", "ArrayWrapper::Count", "ArrayWrapper::Get",
                       "TeamWrapper::GetScore",   "ArrayWrapper::Get",   "TeamWrapper::GetScore"};
// The integer is the score to win and the boolean the overtime switch. Both are looked up again at
// each undecided goal, which is why a change during the match takes effect at the next one.
const Calls kSettings = {"CVarManagerWrapper::getCvar", "CVarWrapper::getIntValue",
                         "CVarManagerWrapper::getCvar", "CVarWrapper::getBoolValue"};
// The console line comes first, so it is written even when EndGame then fails.
const Calls kEndCalls = {"CVarManagerWrapper::log", "ServerWrapper::EndGame"};
// Ends with the read of the reset flag. StartOvertime depends on that flag, so the tests append it
// where it is expected.
const Calls kStart = {"CVarManagerWrapper::log", "GameWrapper::LogToChatbox",
                      "CVarManagerWrapper::getCvar", "CVarWrapper::getBoolValue"};
// The count after StartNewGame guards the restore, and each SetScore then works on a freshly
// fetched team list. EndGame comes last, so the game ends with the real scores and not with the
// new game's zeros.
const Calls kOvertimeEnd = {
    "CVarManagerWrapper::log", "ServerWrapper::StartNewGame", "ServerWrapper::GetTeams",
    "ArrayWrapper::Count",     "ServerWrapper::GetTeams",     "ArrayWrapper::Get",
    "TeamWrapper::SetScore",   "ServerWrapper::GetTeams",     "ArrayWrapper::Get",
    "TeamWrapper::SetScore",   "ServerWrapper::EndGame"};

using Referee = HostFixture;

}  // namespace

// --- the calls of each path

TEST_F(Referee, PlayGoingOnReadsTheScoresThenTheSettings) {
    play("set znq_enable 1\nscore 14 14");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + kScores + kSettings);
    // With overtime on, 15 : 14 reaches the target but leads by one only; the calls must be the
    // same as for a score below the target.
    play("set znq_overtime 1\nscore 15 14");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + kScores + kSettings);
}

TEST_F(Referee, TheRegularEndLogsThenEndsTheGame) {
    play("set znq_enable 1\nscore 15 14");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + kScores + kSettings + kEndCalls);
    // Without a new match the ended state would stop the referee after the scores. 16 : 14 then
    // takes the other rule, a lead of two with overtime on, to the same two calls.
    play("start\nset znq_overtime 1\nscore 16 14");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + kScores + kSettings + kEndCalls);
}

TEST_F(Referee, TheOvertimeStartReadsTheResetFlagOnlyThen) {
    play("set znq_enable 1\nset znq_overtime 1\nset znq_overtime_resetongoal 1\nscore 15 15");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + kScores + kSettings + kStart +
                                   Calls{"ServerWrapper::StartOvertime"});
    // The new match leaves the overtime begun above; otherwise this second 15 : 15 would decide
    // nothing and the flag would not be read.
    play("start\nset znq_overtime_resetongoal 0\nscore 15 15");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + kScores + kSettings + kStart);
    EXPECT_EQ(world.gameState().phase(),
              host::Phase::Playing);  // the game's own overtime was not started
}

TEST_F(Referee, TheOvertimeEndStartsANewGameRestoresTheScoresAndEndsTheGame) {
    // The first notification enters overtime at 15 : 15; 17 : 15 then has the lead of exactly two
    // that ends it.
    play("set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify\nscore 17 15");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + kScores + kSettings + kOvertimeEnd);
    // StartNewGame has set both scores to zero in between, so these values prove the restore.
    EXPECT_EQ(world.gameState().score(0), 17);
    EXPECT_EQ(world.gameState().score(1), 15);
    EXPECT_EQ(world.gameState().phase(), host::Phase::Ended);
}

TEST_F(Referee, AnEndedMatchReadsTheTwoScoresAndNothingMore) {
    // 16 : 14 would end a running match with overtime off. That the settings are not even read
    // shows that the ended state is tested between the scores and the settings.
    play("set znq_enable 1\nscore 15 0\nnotify\nscore 16 14");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + kScores);
    // The same after an end out of overtime, where StartNewGame was called: the game's new start
    // must not reopen the match for the referee.
    play("set znq_overtime 1\nstart\nscore 15 15\nnotify\nscore 17 15\nnotify\nscore 30 30");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer + kScores);
}

TEST_F(Referee, WithoutAServerTheNotificationIsIgnored) {
    // The score is a deciding one, so the notification would end the match if the server were
    // there.
    play("set znq_enable 1\nscore 15 0\nserver off");
    EXPECT_EQ(calls("notify"), gate::kAll + kServer);
    EXPECT_EQ(effects("notify"), Lines{});
    // No state changed: with the server back, the end comes.
    EXPECT_EQ(effects("server on\nnotify"), kRegularEnd);
}

TEST_F(Referee, AClosedGateMakesNoOtherCall) {
    // znq_enable has not been set, so the gate closes at its third check, although 15 : 0 would
    // end the match.
    play("score 15 0");
    EXPECT_EQ(calls("notify"), gate::kInGame + gate::kOnline + gate::kEnabled);
    // The in-game check comes first: even with the plugin enabled, the menu stops everything after
    // one call.
    play("set znq_enable 1\ngame menu");
    EXPECT_EQ(calls("notify"), gate::kInGame);
}

// --- further edges

TEST_F(Referee, ARepeatedNotificationChangesNothing) {
    play("set znq_enable 1\nset znq_overtime 1\nplayers 3\nscore 14 14");
    take();
    // Three controllers, three notifications of each goal.
    EXPECT_EQ(effects("goal 0"), kPlayOn);
    // All three notifications see 15 : 15, and the expected lines hold a single start.
    EXPECT_EQ(effects("goal 1"), kOvertimeStartNoReset);  // once: the flag blocks a second start
    EXPECT_EQ(effects("goal 0"), kPlayOn);
    // The score goes from 16 : 15 to 17 : 15. The first notification writes 17 : 15 back, so the
    // other two meet the same deciding score again.
    EXPECT_EQ(effects("goal 0"), overtimeEnd(17, 15));  // once: gameEnded blocks all
    EXPECT_EQ(effects("notify\nnotify"), kPlayOn);
    EXPECT_EQ(world.liveWrappers(), 0);
}

TEST_F(Referee, NoControllerNoNotification) {
    // The event is raised once per controller, so with none the goal to 15 : 0 goes by without a
    // single host call.
    play("set znq_enable 1\nplayers 0\nscore 14 0");
    EXPECT_EQ(everything("goal 0\nnotify"), Lines{});
    // The score stayed at 15 : 0, so the first notification that does arrive ends the match.
    EXPECT_EQ(effects("players 1\nnotify"), kRegularEnd);
}

TEST_F(Referee, TheControllerThatRanTheEventPlaysNoPart) {
    play("set znq_enable 1\nscore 15 0");
    take();
    // Fires the event directly, past the scenario's controllers; the referee must decide from the
    // server's teams alone.
    world.fire(host::World::kGoalScored);  // a caller that refers to nothing
    EXPECT_EQ(take(false), kRegularEnd);
    EXPECT_EQ(world.liveWrappers(), 0);
}

TEST_F(Referee, ScoreToWinOneWithOvertime) {
    // With a target of one, the first goal already reaches it, yet a lead of one is not enough
    // while overtime is on.
    play("set znq_enable 1\nset znq_overtime 1\nset znq_scoretowin 1");
    EXPECT_EQ(effects("start\ngoal 0"), kPlayOn);              // 1 : 0
    EXPECT_EQ(effects("goal 1"), kOvertimeStartNoReset);       // 1 : 1
    // The new match has to clear the overtime entered at 1 : 1; otherwise 2 : 0 would give the
    // overtime end, with its new game and restored scores.
    EXPECT_EQ(effects("start\ngoal 0\ngoal 0"), kRegularEnd);  // 2 : 0
}

TEST_F(Referee, WithoutResetOnGoalTheOvertimeEndIsTheSame) {
    // The reset setting stays off, so the server never starts its own overtime, but the referee's
    // flag is set all the same and 15 : 17 ends by the overtime rule.
    play("set znq_enable 1\nset znq_overtime 1\nscore 15 15");
    EXPECT_EQ(effects("notify"), kOvertimeStartNoReset);
    EXPECT_EQ(effects("score 15 17\nnotify"), overtimeEnd(15, 17));
}

TEST_F(Referee, WithFewerThanTwoTeamsBothScoresCountAsZero) {
    for (const char* teams : {"teams 0", "teams 1"}) {
        SCOPED_TRACE(teams);
        // Overtime is switched off again here because the round before turned it on, and settings
        // outlive a new match.
        play(std::string("start\nset znq_enable 1\nset znq_overtime 0\n") + teams);
        take();
        // A count below two ends the reading: no Get follows, not even for the one side that
        // "teams 1" leaves. The settings are still read, because 0 : 0 goes through the ordinary
        // decision.
        EXPECT_EQ(calls("score 15 0\nnotify"),
                  (gate::kAll + kServer + Calls{"ServerWrapper::GetTeams", "ArrayWrapper::Count"} +
                   kSettings));
        EXPECT_EQ(effects("score 30 30\nnotify"), kPlayOn);
        // Read as it stands, 1 : 1 would be a tie at the target and start overtime; counted as 0 :
        // 0 it does not.
        EXPECT_EQ(effects("set znq_overtime 1\nset znq_scoretowin 1\nscore 1 1\nnotify"), kPlayOn);
        // Puts back what the next round relies on: two teams and a target of 15.
        play("teams 2\nset znq_scoretowin 15");
    }
}

TEST_F(Referee, WithFewerThanTwoTeamsAfterTheNewGameTheScoresAreNotRestored) {
    play("set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify\nscore 17 15");
    take();
    // The new game leaves a team list of one side.
    world.setSink([this](const std::string& line) {
        // This sink replaces the fixture's, so it has to keep collecting the lines that calls()
        // looks through.
        lines.push_back(line);
        // The change is made as the game reports its new start, before the referee counts the
        // teams for the restore.
        if (line == "game: StartNewGame") world.gameState().setTeamCount(1);
    });
    // The count gives one, so both SetScore calls are skipped, but the game is still ended.
    EXPECT_EQ(calls("notify"),
              (gate::kAll + kServer + kScores + kSettings +
               Calls{"CVarManagerWrapper::log", "ServerWrapper::StartNewGame",
                     "ServerWrapper::GetTeams", "ArrayWrapper::Count", "ServerWrapper::EndGame"}));
    // These are the new game's zeros: side 0 still exists, yet its 17 is not restored on its own.
    EXPECT_EQ(world.gameState().score(0), 0);
    EXPECT_EQ(world.gameState().score(1), 0);
    EXPECT_EQ(world.gameState().phase(), host::Phase::Ended);
    EXPECT_EQ(world.liveWrappers(), 0);
    // gameEnded was set all the same.
    play("teams 2");
    // With both teams back, 17 : 15 would bring the overtime end again if the match were not
    // marked as ended.
    EXPECT_EQ(effects("score 17 15\nnotify"), kPlayOn);
}

TEST_F(Referee, ConsecutiveMatchesAreEachRefereed) {
    play("set znq_enable 1");
    for (int match = 0; match < 3; ++match) {
        SCOPED_TRACE(match);
        // A new match zeroes the scores and clears the ended state; without that the second round
        // would stay silent.
        play("start");
        take();
        // Odd goals go to side 0 and even ones to side 1, so neither side gets near 15 in this
        // loop.
        for (int goal = 1; goal < 15; ++goal)
            EXPECT_EQ(effects(goal % 2 ? "goal 0" : "goal 1"), kPlayOn);
        // 7 : 7 after fourteen goals; side 0 runs away.
        for (int goal = 8; goal < 15; ++goal) EXPECT_EQ(effects("goal 0"), kPlayOn);
        // The seven goals before took side 0 from 7 to 14, so this is the first to reach the
        // target.
        EXPECT_EQ(effects("goal 0"), kRegularEnd);  // 15 : 7
        // 15 : 8 still meets the target; the ended state alone keeps it quiet.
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
    // One side at 15 is enough with overtime off, however low the other is.
    scores(-3, 15);
    EXPECT_EQ(effects("notify"), kRegularEnd);
    play("start\nset znq_overtime 1");
    // The lead is 15 - (-20) = 35, well over two, so the match ends regularly even with overtime
    // on.
    scores(15, -20);
    EXPECT_EQ(effects("notify"), kRegularEnd);  // lead 35
    play("start");
    // A tie at -15 is not the tie at 15 that starts overtime; dropping the signs would start it
    // here.
    scores(-15, -15);
    EXPECT_EQ(effects("notify"), kPlayOn);
}

TEST_F(Referee, OvertimeStartWritesTheConsoleLineBeforeTheChatLine) {
    // znq_stateinchat is off on purpose: it does not silence the overtime announcement, which is
    // expected in the chat all the same.
    play("set znq_enable 1\nset znq_overtime 1\nset znq_stateinchat 0\nscore 15 15");
    const Lines all = everything("notify");
    const auto console = std::find(all.begin(), all.end(), "console: Starting overtime");
    const auto chat = std::find(all.begin(), all.end(), kChatLine + "Starting overtime");
    // Both searches must have found something first: a missing chat line would give end(), and the
    // order check below would pass without it.
    ASSERT_NE(console, all.end());
    ASSERT_NE(chat, all.end());
    EXPECT_LT(console, chat);
}

// --- a setting changed during the match, then goal after goal

namespace {

// A command may set a score and notify in one go; the effects are those of this step alone, though
// the match carries on from step to step.
struct Step {
    const char* command;
    Lines effects;
};

// The setup is a std::string because some rows join kInOvertime to the change they make.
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

// Lowering the target to 10 at 12 : 12 leaves no tie exactly on it, so 13 : 13 plays on until 15 :
// 13 gives a lead of two. Turning overtime off while in it brings the regular rule back: 16 : 15
// ends at once, though its lead is one.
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

class SettingChangedDuringTheMatch : public HostFixture,
                                     public ::testing::WithParamInterface<SettingChange> {};

}  // namespace

TEST_P(SettingChangedDuringTheMatch, TakesEffectAtTheNextGoal) {
    const SettingChange& c = GetParam();
    play(c.setup);
    take();
    // The steps must run in order, since the last ones rely on the state the earlier ones leave;
    // the command is printed to tell which step failed.
    for (const Step& step : c.steps) EXPECT_EQ(effects(step.command), step.effects) << step.command;
    EXPECT_EQ(world.liveWrappers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Referee, SettingChangedDuringTheMatch,
                         ::testing::ValuesIn(kSettingChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// --- flag writes and server calls, in order: a fault in the server call
// shows whether the flag was set before it

namespace {

// Shows the order of a flag write and a server call that the lines alone cannot: the call is made
// to fail, and the next notification tells whether the flag had been set by then.
struct FlagOrder {
    const char* name;
    const char* setup;       // a match one goal away from the decision
    const char* serverCall;  // made to fail
    Lines before;            // the decision's lines before the call
    Lines next;              // what the next notification gives
};

std::ostream& operator<<(std::ostream& os, const FlagOrder& f) {
    return os << f.name;
}

// If EndGame throws at 15 : 0, the ended state is already set, so the next notification gives
// nothing. If StartOvertime throws, the overtime state is not yet set, so 15 : 15 starts overtime
// once more, with all its lines.
const FlagOrder kFlagOrders[] = {
    {"GameEndedIsSetBeforeEndGame",
     "set znq_enable 1\nscore 15 0",
     "ServerWrapper::EndGame",
     {"console: Ending game"},
     kPlayOn},
    {"GameEndedIsSetBeforeStartNewGame",
     "set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify\nscore 17 15",
     "ServerWrapper::StartNewGame",
     {"console: Ending game after overtime"},
     kPlayOn},
    // Not in overtime: the same scores start it again.
    {"InOvertimeIsSetAfterStartOvertimeReturns",
     "set znq_enable 1\nset znq_overtime 1\nset znq_overtime_resetongoal 1\nscore 15 15",
     "ServerWrapper::StartOvertime",
     {"console: Starting overtime", kChatLine + "Starting overtime"},
     kOvertimeStart},
};

class RefereeFlagOrder : public HostFixture, public ::testing::WithParamInterface<FlagOrder> {};

}  // namespace

TEST_P(RefereeFlagOrder, IsShownByAFaultInTheServerCall) {
    const FlagOrder& f = GetParam();
    play(f.setup);
    take();
    Lines expected = f.before;
    // The referee does not catch the failure, so after the decision's own lines the host reports
    // the exception under the goal event.
    expected.push_back(hostException(host::World::kGoalScored, f.serverCall));
    EXPECT_EQ(effects(std::string("fail ") + f.serverCall + "\nnotify"), expected);
    // The fault hits one call only; this second notification meets the same scores with a working
    // server, so a difference comes from the flag.
    EXPECT_EQ(effects("notify"), f.next);
    // Wrappers must be released even when the exception leaves the handler halfway through.
    EXPECT_EQ(world.liveWrappers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Referee, RefereeFlagOrder, ::testing::ValuesIn(kFlagOrders),
                         [](const auto& info) { return std::string(info.param.name); });
