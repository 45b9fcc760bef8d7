// The model checked on its own against worked cases of the rules, so that
// an oracle that is wrong in the same way as the module does not go unseen.

#include <array>
#include <optional>

#include <gtest/gtest.h>

#include "case_name.h"
#include "model/rules_model.h"
#include "pluginsdk/transcript.h"
#include "pluginsdk/world.h"
#include "scenario/scenario.h"

namespace {

// One row of the table below. Rows that leave out the last field keep gameScores empty, and the
// scores then come from the setup text alone.
struct Case {
    const char* name;
    const char* setup;                 // scenario text played first, its lines ignored
    const char* event;                 // the step whose lines are checked
    // Compared whole and in order. An empty list is a claim of its own: the step must give nothing
    // but trace lines.
    std::vector<std::string> effects;  // its lines, trace lines left out
    // Scores set after the setup, as the game may hold them but the
    // scenario language, which has none below 0, cannot say.
    std::optional<std::array<int, 2>> gameScores = std::nullopt;
};

// The non-trace lines of the last command after the setup is played.
std::vector<std::string> effectsOf(const Case& c) {
    model::RulesModel rules;
    const std::string setup = std::string("set znq_enable 1\n") + c.setup;
    for (const auto& command : host::parseScenarioText(setup, "setup").commands)
        rules.apply(command);
    if (c.gameScores) {
        host::Command score;
        score.op = host::Command::Op::score;
        score.scores = *c.gameScores;
        rules.apply(score);
    }
    const auto commands = host::parseScenarioText(c.event, "event").commands;
    std::vector<std::string> out;
    for (auto& line : rules.apply(commands.at(0)))
        if (!host::isTrace(line)) out.push_back(line);
    return out;
}

// The end of a game outside overtime; a win in overtime gives a different list, spelled out in its
// row. Both lists must stay above kCases, whose initializer copies them.
const std::vector<std::string> kEnd = {"console: Ending game", "game: EndGame"};
// Also expected with two players, so these lines must come once, not once per player.
const std::vector<std::string> kOvertimeStart = {"console: Starting overtime",
                                                 "chat: Zanquil Plugin: Starting overtime"};

// Unless a row sets it, the target is 15. With overtime off, reaching it ends the game; with
// overtime on, 15 14 plays on and 13 15 ends it. In overtime a lead of exactly two decides, so 17
// 15 ends the game even with the target raised to 40. The extreme rows catch a lead computed in 32
// bits: -2147483648 against 2147483647 is 4294967295 apart but would wrap to -1 and look like a
// lead of one, while 2147483647 against -2147483647 is 4294967294 apart but would wrap to -2 and
// pass for a lead of two.
const Case kCases[] = {
    {"OffTiedBelowPlaysOn", "score 14 14", "notify", {}},
    {"OffReachedEnds", "score 15 14", "notify", kEnd},
    {"OffOtherSideReachedEnds", "score 14 15", "notify", kEnd},
    {"OnLeadOfOnePlaysOn", "set znq_overtime 1\nscore 15 14", "notify", {}},
    {"OnLeadOfTwoEnds", "set znq_overtime 1\nscore 13 15", "notify", kEnd},
    {"OnAboveWithLeadEnds", "set znq_overtime 1\nscore 16 14", "notify", kEnd},
    {"OnTieAtTargetStartsOvertime", "set znq_overtime 1\nscore 15 15", "notify", kOvertimeStart},
    {"ResetOnGoalStartsGameOvertime",
     "set znq_overtime 1\nset znq_overtime_resetongoal 1\nscore 15 15",
     "notify",
     {"console: Starting overtime", "chat: Zanquil Plugin: Starting overtime",
      "game: StartOvertime"}},
    {"OvertimeRepeatedNotifyDoesNothing", "set znq_overtime 1\nscore 15 15\nnotify", "notify", {}},
    {"OvertimeTieAboveTargetPlaysOn",
     "set znq_overtime 1\nscore 15 15\nnotify\nscore 16 16",
     "notify",
     {}},
    {"OvertimeLeadOfTwoEndsAndRestores",
     "set znq_overtime 1\nscore 15 15\nnotify\nset znq_scoretowin 40\nscore 17 15",
     "notify",
     {"console: Ending game after overtime", "game: StartNewGame", "game: team 0 score 17",
      "game: team 1 score 15", "game: EndGame"}},
    {"OvertimeTurnedOffEndsRegularly",
     "set znq_overtime 1\nscore 15 15\nnotify\nset znq_overtime 0\nscore 16 15", "notify", kEnd},
    {"EndedIgnoresGoals", "score 15 0\nnotify", "goal 1", {}},
    {"TargetLoweredBelowTieNeverStartsOvertime",
     "set znq_overtime 1\nscore 12 12\nset znq_scoretowin 10\nscore 13 13",
     "notify",
     {}},
    {"FewerTeamsMakesNoDecision", "teams 1\nscore 15 15", "notify", {}},
    // Scores at the ends of their range: the lead is their true distance.
    {"LeadAcrossTheWholeRangeEnds", "set znq_overtime 1", "notify", kEnd,
     std::array{-2147483647 - 1, 2147483647}},
    {"OvertimeLeadBeyondTheRangeIsNoLeadOfTwo",
     "set znq_overtime 1\nscore 15 15\nnotify",
     "notify",
     {},
     std::array{2147483647, -2147483647}},
    {"LeadOfTheWholeScoreRangeEnds", "set znq_overtime 1\nscore 0 2147483647", "notify", kEnd},
    {"GoalPastTheLargestScoreIsRefused", "score 2147483647 0", "goal 0", {model::kRefused}},
    {"TargetClampedToFifty", "set znq_scoretowin 99\nscore 49 0", "notify", {}},
    {"TargetNotANumberIsRefused", "", "set znq_scoretowin abc", {model::kRefused}},
    {"UnmarkedMapClosesGate", "map unmarked\nscore 15 0", "notify", {}},
    {"MarkerOfOtherCaseClosesGate",
     "map unmarked\nseqvar gameinfo_pirravel bool true\nscore 15 0",
     "notify",
     {}},
    {"OnlineClosesGate", "game online\nscore 15 0", "notify", {}},
    {"FaultInMapStepsClosesGateQuietly",
     "score 15 0\nfail SequenceWrapper::GetAllSequenceVariables",
     "notify",
     {}},
    {"FaultInRefereeReachesHost",
     "score 15 0\nfail ServerWrapper::GetTeams",
     "notify",
     {"host: exception in hook \"Function TAGame.PlayerController_TA.NotifyGoalScored\": "
      "injected fault in ServerWrapper::GetTeams"}},
    {"EachPlayerIsNotified", "players 2\nset znq_overtime 1\nscore 15 15", "notify",
     kOvertimeStart},
    {"AnnouncesDefaults",
     "set znq_stateinchat 1",
     "start",
     {"chat: Zanquil Plugin: Goals to win: 15", "chat: Zanquil Plugin: Overtime: disabled"}},
    {"AnnouncesOvertime",
     "set znq_stateinchat 1\nset znq_scoretowin 20\nset znq_overtime 1",
     "start",
     {"chat: Zanquil Plugin: Goals to win: 20", "chat: Zanquil Plugin: Overtime: enabled",
      "chat: Zanquil Plugin: Goals difference to win in overtime: 2"}},
    {"StartReopensEndedMatch", "score 15 0\nnotify\nstart\nscore 15 0", "notify", kEnd},
    {"ClosedStartKeepsMatchEnded",
     "score 15 0\nnotify\nset znq_enable 0\nstart\nset znq_enable 1",
     "goal 0",
     {}},
    {"SpawnSetsGravityUnchanged", "set znq_ballgravity -2.5", "spawn", {"game: ball gravity -2.5"}},
    {"SpawnWithoutBallSetsNothing", "ball off", "spawn", {}},
    {"GravityFaultIsDropped", "fail BallWrapper::SetBallGravityScale", "spawn", {}},
};

class WorkedCase : public ::testing::TestWithParam<Case> {};

TEST_P(WorkedCase, ModelGivesTheseLines) {
    // Exact vector equality, so an extra, missing or reordered line fails the case.
    EXPECT_EQ(effectsOf(GetParam()), GetParam().effects);
}

// Each row of kCases becomes a test of its own, so a new rule needs only a new row. The name that
// caseName gives must be unique among the rows, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Rules, WorkedCase, ::testing::ValuesIn(kCases), caseName);

}  // namespace
