// Each host call the plugin makes, traced: the operation first, what the
// plugin passed, what the host answered (or what the call threw), every text
// escaped as shown texts are.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "host_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// One case: the scenario is split at its last newline, everything before it is played as
// preparation, and only the last command's output is searched for the line. A command whose trace
// matters must therefore come last.
struct Traced {
    const char* name;
    const char* scenario;
    const char* line;  // a trace line the scenario's last command writes
};

// Lets GoogleTest print a failing case by its name instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& os, const Traced& t) {
    return os << t.name;
}

// HostFixture is already a test fixture, so only the parameter interface is added to it.
class TraceLine : public HostFixture, public ::testing::WithParamInterface<Traced> {};

}  // namespace

TEST_P(TraceLine, ShowsWhatPassedAndWhatTheHostAnswered) {
    const std::string scenario = GetParam().scenario;
    // A scenario of a single command, such as "unload", has no newline: nothing is played first
    // and the whole text is the command under test.
    const std::size_t last = scenario.rfind('\n');
    if (last != std::string::npos) play(scenario.substr(0, last));
    const Lines lines =
        everything(last == std::string::npos ? scenario : scenario.substr(last + 1));
    // The line must match in full but may stand anywhere among the others, as one command can
    // cause many host calls. A failure prints all the lines, which shows what was traced instead.
    EXPECT_NE(std::find(lines.begin(), lines.end(), GetParam().line), lines.end())
        << ::testing::PrintToString(lines);
}

// Expected lines with quotes or backslashes are raw strings, so \x22 there is four printed
// characters, while the scenarios are ordinary literals holding the real bytes. AScore expects 3
// because the goal raises side 1 from 2 before the score is read. In ALongTableCut the eight added
// variables and GameInfo_Pirravel make nine; the first eight in name order are shown, so H gives
// way to the total. AnOddNameEscaped uses the unmarked map so that its own variable is the only
// one in the table.
INSTANTIATE_TEST_SUITE_P(
    Calls, TraceLine,
    ::testing::Values(
        Traced{"Texts", "set znq_enable 1\nset znq_stateinchat 1\nstart",
               R"(trace: GameWrapper::LogToChatbox("Goals to win: 15", "Zanquil Plugin"))"},
        Traced{"AVariableByName", "set znq_enable 1\nstart",
               R"(trace: CVarManagerWrapper::getCvar("znq_enable") -> console variable)"},
        Traced{"ABool", "set znq_enable 1\nstart", "trace: CVarWrapper::getBoolValue() -> true"},
        Traced{"AnInt", "set znq_enable 1\nset znq_scoretowin 7\ngoal 0",
               "trace: CVarWrapper::getIntValue() -> 7"},
        Traced{"AFloatBothWays", "set znq_enable 1\nset znq_ballgravity 0.25\nspawn",
               "trace: BallWrapper::SetBallGravityScale(0.25)"},
        Traced{"AFloatAnswered", "set znq_enable 1\nset znq_ballgravity -3\nspawn",
               "trace: CVarWrapper::getFloatValue() -> -3"},
        Traced{"NoServer", "set znq_enable 1\nserver off\nspawn",
               "trace: GameWrapper::GetGameEventAsServer() -> null"},
        Traced{"NoServerIsNull", "set znq_enable 1\nserver off\nspawn",
               "trace: ActorWrapper::IsNull() -> true"},
        Traced{"NoMainSequence", "set znq_enable 1\nmap none\nspawn",
               "trace: GameWrapper::GetMainSequence() -> null"},
        Traced{"ABall", "set znq_enable 1\nspawn", "trace: ServerWrapper::GetBall() -> ball"},
        Traced{"ATeamByIndex", "set znq_enable 1\ngoal 1", "trace: ArrayWrapper::Get(1) -> team 1"},
        Traced{"TheTeamCount", "set znq_enable 1\nteams 1\ngoal 1",
               "trace: ArrayWrapper::Count() -> 1"},
        Traced{"AScore", "set znq_enable 1\nscore 4 2\ngoal 1",
               "trace: TeamWrapper::GetScore() -> 3"},
        Traced{"AScoreWritten",
               "set znq_enable 1\nset znq_overtime 1\nset znq_scoretowin 2\nscore 2 2\nnotify\n"
               "score 4 2\nnotify",
               "trace: TeamWrapper::SetScore(4)"},
        Traced{
            "TheVariableTableByItsNames", "set znq_enable 1\nseqvar A int 1\nspawn",
            R"(trace: SequenceWrapper::GetAllSequenceVariables(false) -> {"A", "GameInfo_Pirravel"})"},
        Traced{
            "ALongTableCut",
            "set znq_enable 1\nseqvar A int 1\nseqvar B int 1\nseqvar C int 1\nseqvar D int 1\n"
            "seqvar E int 1\nseqvar F int 1\nseqvar G int 1\nseqvar H int 1\nspawn",
            R"(trace: SequenceWrapper::GetAllSequenceVariables(false) -> {"A", "B", "C", "D", "E", "F", "G", "GameInfo_Pirravel", ... 9 in all})"},
        Traced{"AnOddNameEscaped",
               "set znq_enable 1\nmap unmarked\nseqvar a\"b\x1b\\c bool true\nspawn",
               R"(trace: SequenceWrapper::GetAllSequenceVariables(false) -> {"a\x22b\x1b\x5cc"})"},
        Traced{
            "AnEventHookedOff", "unload",
            R"(trace: GameWrapper::UnhookEventPost("Function TAGame.GameEvent_TA.EventMatchStarted"))"},
        Traced{"AnAnswerThatThrew", "set znq_enable 1\nfail ServerWrapper::GetTeams\ngoal 0",
               "trace: ServerWrapper::GetTeams() -> throws: injected fault in "
               "ServerWrapper::GetTeams"},
        Traced{
            "AnActThatThrew",
            "set znq_enable 1\nset znq_scoretowin 1\nfail CVarManagerWrapper::log\ngoal 0",
            R"(trace: CVarManagerWrapper::log("Ending game") -> throws: injected fault in CVarManagerWrapper::log)"}),
    caseName);

using TraceByHand = EmptyHostFixture;

// Texts the plugin passes are escaped whole: no control byte, backslash or
// double quote reaches the line raw, and nothing is cut.
TEST_F(TraceByHand, TextsAreEscapedWholeAndAnUnregisteredNameAnswersNull) {
    // The wrapper is built straight from the world's console address, so the calls traced are just
    // the ones made here.
    CVarManagerWrapper console(world.consoleAddress());
    // Holds a double quote, a carriage return, a newline, an escape byte, a backslash and a byte
    // that is not UTF-8. The 100 letters would show any cutting, and the odd byte after them shows
    // that escaping reaches the end.
    const std::string text = "say \"hi\"\r\n\x1b[2K\\" + std::string(100, 'x') + "\xff";
    console.log(text);
    (void)console.getCvar("znq_nothing");
    // Stops the test before the indexing below if a line is absent. The line between the two
    // traces is counted but not compared.
    ASSERT_EQ(lines.size(), 3u);
    // The text is split around the 100 letters; the last raw string ends with the quote and
    // parenthesis that close the traced call. The [2K after the escape byte is printable and stays
    // as it is.
    EXPECT_EQ(lines[0], R"(trace: CVarManagerWrapper::log("say \x22hi\x22\x0d\x0a\x1b[2K\x5c)" +
                            std::string(100, 'x') + R"(\xff"))");
    // An unknown name is answered with null rather than an exception, unlike setting one.
    EXPECT_EQ(lines[2], R"(trace: CVarManagerWrapper::getCvar("znq_nothing") -> null)");
}

TEST_F(TraceByHand, NothingIsTracedWithTracingOff) {
    // The test above gets its traces without asking, so tracing is on until it is switched off
    // here.
    world.setTracing(false);
    CVarManagerWrapper console(world.consoleAddress());
    console.log("Ending game");
    // Comparing the whole list shows both that no trace line was written and that the call itself
    // still reached the console.
    EXPECT_EQ(lines, Lines{"console: Ending game"});
}
