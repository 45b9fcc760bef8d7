// The scenario language of zanquil-host: what parses, and the message of
// each line that does not ("SCENARIO:LINE: message").
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "pluginsdk/nearest_names.h"
#include "pluginsdk/quoted.h"
#include "scenario/line_reader.h"
#include "scenario/scenario.h"
#include "thrown_message.h"

namespace {

// Runs scenario texts through the parser and compares either the parsed commands or the full text
// of the error. Tables of bad lines, mistyped operations, first words and plain slips each drive
// one parameterised test, so a new case is normally one more row. Whole texts are parsed under the
// name play.match and fail with a ScenarioError that carries places; a single line given to
// parseLine fails with a LineError that carries none. The last tables test the name-matching
// helpers directly.
host::Scenario parse(const std::string& text) {
    return host::parseScenarioText(text, "play.match");
}

std::string errorOf(const std::string& text) {
    return thrownMessage<host::ScenarioError>([&] { parse(text); });
}

struct BadLine {
    const char* line;
    const char* message;  // after "play.match:1: "
};

// gtest prints a failing parameter with this; without it the struct would be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const BadLine& b) {
    return os << "'" << b.line << "'";
}

class ScenarioBadLine : public ::testing::TestWithParam<BadLine> {};

}  // namespace

TEST_P(ScenarioBadLine, IsRefusedWithItsLineAndAMessage) {
    EXPECT_EQ(errorOf(GetParam().line), std::string("play.match:1: ") + GetParam().message);
}

// Messages about arguments end in the command's usage, those about an unknown command do not.
// "stat" is one letter short of start and also begins status, and only status is suggested: a name
// cut short goes before a slip. The number rows sit at the edges of their ranges, such as
// 2147483648, one above the largest 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Parse, ScenarioBadLine,
    ::testing::Values(
        BadLine{"bogus", "unknown command 'bogus'"},
        // A slip in a command's name: what it likely meant.
        BadLine{"Start", "unknown command 'Start'; did you mean start?"},
        BadLine{"spwan", "unknown command 'spwan'; did you mean spawn?"},
        BadLine{"gaol 0", "unknown command 'gaol'; did you mean goal?"},
        BadLine{"stat", "unknown command 'stat'; did you mean status?"},
        BadLine{"unlaod", "unknown command 'unlaod'; did you mean unload?"},
        BadLine{"set znq_enable", "wrong number of arguments (usage: set NAME VALUE)"},
        BadLine{"set znq_enable 1 2", "wrong number of arguments (usage: set NAME VALUE)"},
        BadLine{"goal", "wrong number of arguments (usage: goal 0|1)"},
        BadLine{"goal 2", "side '2' is not a whole number from 0 to 1 (usage: goal 0|1)"},
        BadLine{"goal -1", "side '-1' is not a whole number from 0 to 1 (usage: goal 0|1)"},
        BadLine{"goal one", "side 'one' is not a whole number from 0 to 1 (usage: goal 0|1)"},
        BadLine{"goal 0 1", "wrong number of arguments (usage: goal 0|1)"},
        BadLine{"game lan", "'lan' is not one of the choices (usage: game local|online|menu)"},
        BadLine{"map maybe", "'maybe' is not one of the choices (usage: map marked|unmarked|none)"},
        BadLine{"server yes", "'yes' is not one of the choices (usage: server on|off)"},
        BadLine{"ball 1", "'1' is not one of the choices (usage: ball on|off)"},
        BadLine{"teams 3", "team count '3' is not a whole number from 0 to 2 (usage: teams 0|1|2)"},
        BadLine{"players x",
                "player count 'x' is not a whole number from 0 to 64 (usage: players N)"},
        BadLine{"score 1", "wrong number of arguments (usage: score A B)"},
        BadLine{"score -1 0",
                "score '-1' is not a whole number from 0 to 2147483647 (usage: score A B)"},
        BadLine{"score 0 2147483648",
                "score '2147483648' is not a whole number from 0 to 2147483647 (usage: score A B)"},
        BadLine{"score 1 b",
                "score 'b' is not a whole number from 0 to 2147483647 (usage: score A B)"},
        BadLine{"score 1.5 2",
                "score '1.5' is not a whole number from 0 to 2147483647 (usage: score A B)"},
        BadLine{"start now", "wrong number of arguments (usage: start)"},
        BadLine{"spawn 2", "wrong number of arguments (usage: spawn)"},
        BadLine{"notify 0", "wrong number of arguments (usage: notify)"},
        BadLine{"unload now", "wrong number of arguments (usage: unload)"},
        BadLine{"load it", "wrong number of arguments (usage: load)"},
        BadLine{"status 1", "wrong number of arguments (usage: status)"},
        BadLine{"fail", "wrong number of arguments (usage: fail OPERATION [N])"},
        BadLine{"fail GameWrapper::Nothing",
                "'GameWrapper::Nothing' is no host operation (usage: fail OPERATION [N])"},
        BadLine{"fail IsInGame",
                "'IsInGame' is no host operation; did you mean GameWrapper::IsInGame? (usage: fail "
                "OPERATION [N])"},
        BadLine{"fail GameWrapper::IsInGame 0",
                "call number '0' is not a whole number from 1 to 2147483647 (usage: fail OPERATION "
                "[N])"},
        BadLine{"fail GameWrapper::IsInGame 1 2",
                "wrong number of arguments (usage: fail OPERATION [N])"},
        BadLine{"seqvar X",
                "wrong number of arguments (usage: seqvar NAME bool true|false, seqvar NAME int N "
                "or seqvar NAME string TEXT)"},
        BadLine{"seqvar X bool",
                "wrong number of arguments (usage: seqvar NAME bool true|false, seqvar NAME int N "
                "or seqvar NAME string TEXT)"},
        BadLine{"seqvar X bool yes",
                "'yes' is not one of the choices (usage: seqvar NAME bool true|false, seqvar NAME "
                "int N or seqvar NAME string TEXT)"},
        BadLine{"seqvar X float 1",
                "'float' is not one of the choices (usage: seqvar NAME bool true|false, seqvar "
                "NAME int N or seqvar NAME string TEXT)"},
        BadLine{"seqvar X int 1 2",
                "wrong number of arguments (usage: seqvar NAME bool true|false, seqvar NAME int N "
                "or seqvar NAME string TEXT)"},
        BadLine{"seqvar X int 1.5",
                "value '1.5' is not a whole number from -2147483648 to 2147483647 (usage: seqvar "
                "NAME bool true|false, seqvar NAME int N or seqvar NAME string TEXT)"}));

TEST(Scenario, LinesAreCountedWithCommentsAndBlankLines) {
    EXPECT_EQ(errorOf("# a comment\n\nstart\n   \n\tspawn # and another\nbogus 1\nstart"),
              "play.match:6: unknown command 'bogus'");
    EXPECT_EQ(errorOf("start\r\ngoal 2\r\n"),
              "play.match:2: side '2' is not a whole number from 0 to 1 (usage: goal 0|1)");
}

TEST(Scenario, EveryBadLineIsReportedInOrder) {
    // A bad line does not stop the parse. The messages are joined with line feeds in the order of
    // the lines, with none after the last.
    EXPECT_EQ(
        errorOf("start\ngoal 3\nstatus\nbogus\nteams 3"),
        "play.match:2: side '3' is not a whole number from 0 to 1 (usage: goal 0|1)\n"
        "play.match:4: unknown command 'bogus'\n"
        "play.match:5: team count '3' is not a whole number from 0 to 2 (usage: teams 0|1|2)");
}

TEST(Scenario, BadLinesBeyondTheShownOnesAreCounted) {
    std::string text, expected;
    const std::size_t bad = host::kShownMistakes + 7;
    for (std::size_t i = 1; i <= bad; ++i) {
        text += "start\ngoal 9\n";
        if (i <= host::kShownMistakes)
            expected += "play.match:" + std::to_string(2 * i) +
                        ": side '9' is not a whole number from 0 to 1 (usage: goal 0|1)\n";
    }
    // The closing count names the scenario but no line, as it stands for several: of
    // kShownMistakes + 7 mistakes, 7 are left over.
    EXPECT_EQ(errorOf(text), expected + "play.match: 7 more wrong lines not shown");
}

TEST(Scenario, AScenarioThatCannotBeReadFurtherKeepsTheBadLinesBefore) {
    EXPECT_EQ(errorOf("bogus\nstart\n" + std::string(host::kLongestLine + 1, 'a') + "\ngoal 7"),
              "play.match:1: unknown command 'bogus'\nplay.match:3: line longer than 1 MiB");
}

TEST(Scenario, WordsAreSeparatedByBlanksAndCommentsEndTheLine) {
    const host::Scenario s = parse(
        "  set\tznq_enable   1  # on\n#set znq_enable 0\ngoal 1#2\nseqvar Name string two  words\n"
        "fail ArrayWrapper::Count 3\r\nscore 4 2147483647\nstatus");
    ASSERT_EQ(s.commands.size(), 6u);
    // The stored text is the command's words joined by single blanks, without the comment, not the
    // line as typed.
    EXPECT_EQ(s.commands[0].text, "set znq_enable 1");
    EXPECT_EQ(s.commands[0].line, 1);
    EXPECT_EQ(s.commands[0].variable, "znq_enable");
    EXPECT_EQ(s.commands[0].value, "1");
    EXPECT_EQ(s.commands[1].text, "goal 1");
    EXPECT_EQ(s.commands[1].side, 1);
    EXPECT_EQ(s.commands[1].line, 3);
    EXPECT_EQ(s.commands[2].text, "seqvar Name string two words");
    // The string value is rebuilt from words as well: the two blanks typed between "two" and
    // "words" become one.
    EXPECT_EQ(std::get<std::string>(s.commands[2].sequenceValue), "two words");
    EXPECT_EQ(s.commands[3].operation, "ArrayWrapper::Count");
    EXPECT_EQ(s.commands[3].nthCall, 3);
    EXPECT_EQ(s.commands[4].scores[0], 4);
    EXPECT_EQ(s.commands[4].scores[1], 2147483647);
    EXPECT_EQ(s.commands[5].text, "status");
    EXPECT_EQ(s.commands[5].line, 7);
}

TEST(Scenario, FailCountsFromOneByDefault) {
    const host::Scenario s = parse("fail CVarManagerWrapper::log");
    ASSERT_EQ(s.commands.size(), 1u);
    // Without a number, fail means the first call, the lowest number the command accepts.
    EXPECT_EQ(s.commands[0].nthCall, 1);
}

TEST(Scenario, EveryCommandOfTheLanguageParses) {
    const host::Scenario s = parse(
        "set znq_enable 1\ngame local\ngame online\ngame menu\nmap marked\nmap unmarked\nmap none\n"
        "seqvar A bool true\nseqvar A bool false\nseqvar A int -3\nseqvar A string x\nserver on\n"
        "server off\nteams 0\nteams 2\nball on\nball off\nplayers 0\nplayers 4\nstart\nspawn\n"
        "goal 0\ngoal 1\nscore 3 4\nnotify\nunload\nload\nfail TeamWrapper::GetScore 2\nstatus\n"
        "expect status: score 3:4 playing\n");
    EXPECT_EQ(s.commands.size(), 30u);
}

TEST(Scenario, EachModeWordParsesAsItsMode) {
    const host::Scenario s =
        parse("game local\ngame online\ngame menu\nmap marked\nmap unmarked\nmap none\n");
    ASSERT_EQ(s.commands.size(), 6u);
    EXPECT_EQ(s.commands[0].gameMode, host::GameMode::local);
    EXPECT_EQ(s.commands[1].gameMode, host::GameMode::online);
    EXPECT_EQ(s.commands[2].gameMode, host::GameMode::menu);
    EXPECT_EQ(s.commands[3].mapMode, host::MapMode::marked);
    EXPECT_EQ(s.commands[4].mapMode, host::MapMode::unmarked);
    EXPECT_EQ(s.commands[5].mapMode, host::MapMode::none);
}

TEST(Scenario, AnEmptyScenarioParses) {
    EXPECT_TRUE(parse("").commands.empty());
    EXPECT_TRUE(parse("# nothing\n\n").commands.empty());
}

TEST(Scenario, ALineParsesOnItsOwnWithTheNumberItIsGiven) {
    // A line with nothing to do gives an empty result, not an error, so callers must test the
    // result before using it.
    EXPECT_FALSE(host::parseLine("", 3));
    EXPECT_FALSE(host::parseLine("   # only a comment", 3));
    const auto c = host::parseLine("  goal\t1 # home", 7);
    ASSERT_TRUE(c);
    // The number is the caller's and is stored as given; parseLine sees one line and has nothing
    // to count.
    EXPECT_EQ(c->line, 7);
    EXPECT_EQ(c->text, "goal 1");
    EXPECT_EQ(c->side, 1);
    // The message has no place: the caller gives it.
    EXPECT_EQ(thrownMessage<host::LineError>([] { host::parseLine("goal 2", 7); }),
              "side '2' is not a whole number from 0 to 1 (usage: goal 0|1)");
}

namespace {

struct Mistyped {
    std::string operation;
    const char* meant;  // "" when no operation is close
};

// Cut to 40 characters because one case has a name of about a million letters, which would flood
// the test's output.
std::ostream& operator<<(std::ostream& os, const Mistyped& m) {
    return os << "'" << m.operation.substr(0, 40) << "'";
}

class ScenarioMistypedOperation : public ::testing::TestWithParam<Mistyped> {};

}  // namespace

// A name that is no host operation names the closest ones, when one is close.
TEST_P(ScenarioMistypedOperation, NamesTheClosestOperations) {
    const std::string& name = GetParam().operation;
    // Looks at the first character: an empty string means that no hint may appear, and the message
    // then runs straight on to the usage.
    const std::string hint =
        *GetParam().meant ? std::string("; did you mean ") + GetParam().meant + "?" : "";
    // The name passes through the same quoting helper as in the message, so the test does not
    // depend on how a very long name is shown.
    EXPECT_EQ(errorOf("fail " + name), "play.match:1: " + host::quoted(name) +
                                           " is no host operation" + hint +
                                           " (usage: fail OPERATION [N])");
}

// "BallWrapper::SetBallGravity" lacks five letters but begins the full name, so it is completed;
// "TeamWrapper::Score" lacks three in the middle and gets no guess. The name of 1048568 letters
// makes, with "fail " before it, a line of 1048573 bytes, 3 below the reader's bound, so it is
// refused as an unknown operation and not for its length.
INSTANTIATE_TEST_SUITE_P(
    Parse, ScenarioMistypedOperation,
    ::testing::Values(
        // A letter off, or the case.
        Mistyped{"ServerWrapper::GetTeam", "ServerWrapper::GetTeams"},
        Mistyped{"TeamWrapper::GetScor", "TeamWrapper::GetScore"},
        Mistyped{"serverwrapper::getteams", "ServerWrapper::GetTeams"},
        Mistyped{"BallWrapper::SetBallGravity", "BallWrapper::SetBallGravityScale"},
        // The right operation in the wrong class, or in none.
        Mistyped{"GameWrapper::EndGame", "ServerWrapper::EndGame"},
        Mistyped{"StartOvertime", "ServerWrapper::StartOvertime"},
        // Equally close: all of them.
        Mistyped{"ArrayWrapper::IsNull", "ActorWrapper::IsNull or SequenceObjectWrapper::IsNull"},
        Mistyped{"IsNull", "ActorWrapper::IsNull or SequenceObjectWrapper::IsNull"},
        // Cut short: every operation it starts, case aside.
        Mistyped{"Ser",
                 "ServerWrapper::GetBall, ServerWrapper::GetTeams, ServerWrapper::EndGame, "
                 "ServerWrapper::StartOvertime or ServerWrapper::StartNewGame"},
        Mistyped{"ServerWrapper::",
                 "ServerWrapper::GetBall, ServerWrapper::GetTeams, "
                 "ServerWrapper::EndGame, ServerWrapper::StartOvertime or "
                 "ServerWrapper::StartNewGame"},
        Mistyped{"serverwrapper::start",
                 "ServerWrapper::StartOvertime or ServerWrapper::StartNewGame"},
        Mistyped{"GameWrapper::HookEvent",
                 "GameWrapper::HookEventPost or GameWrapper::HookEventWithCallerPost"},
        // Nothing close: no guess.
        Mistyped{"GameWrapper::Nothing", ""}, Mistyped{"X", ""}, Mistyped{"TeamWrapper::Score", ""},
        Mistyped{std::string((1 << 20) - 8, 'A'), ""}));

// The last name is joined with "or" and no comma before it; a single name stands alone.
TEST(Scenario, CloseNamesAreListedAsEitherOr) {
    EXPECT_EQ(host::eitherOf({"A"}), "A");
    EXPECT_EQ(host::eitherOf({"A", "B"}), "A or B");
    EXPECT_EQ(host::eitherOf({"A", "B", "C"}), "A, B or C");
}

namespace {

struct FirstWord {
    const char* line;
    const char* message;  // after "play.match:1: "
};

std::ostream& operator<<(std::ostream& os, const FirstWord& f) {
    return os << "'" << f.line << "'";
}

class ScenarioFirstWord : public ::testing::TestWithParam<FirstWord> {};

}  // namespace

// Given the console variables there are and the words a slip may mean
// besides the commands, a line's first word is answered with what it meant.
TEST_P(ScenarioFirstWord, IsAnsweredWithWhatItMeant) {
    const host::Vocabulary vocabulary{
        {"znq_enable", "znq_scoretowin"}, {"help", "znq_overtime"}, {}};
    EXPECT_EQ(
        thrownMessage<host::LineError>([&] { host::parseLine(GetParam().line, 1, vocabulary); }),
        GetParam().message);
}

// A variable followed by exactly one word has that word put into the suggested line. With no
// value, or with two, there is no single one to repeat and the suggestion shows VALUE.
INSTANTIATE_TEST_SUITE_P(
    Parse, ScenarioFirstWord,
    ::testing::Values(
        // The console's form of a variable: the scenario's form.
        FirstWord{"znq_enable 1",
                  "unknown command 'znq_enable'; use 'set znq_enable 1' in a scenario"},
        FirstWord{"znq_scoretowin",
                  "unknown command 'znq_scoretowin'; use 'set znq_scoretowin VALUE' in a scenario"},
        FirstWord{"znq_enable 1 2",
                  "unknown command 'znq_enable'; use 'set znq_enable VALUE' in a scenario"},
        // The further words are suggested with the commands.
        FirstWord{"hlep", "unknown command 'hlep'; did you mean help?"},
        FirstWord{"znq_overtme 1", "unknown command 'znq_overtme'; did you mean znq_overtime?"},
        FirstWord{"sta", "unknown command 'sta'; did you mean start or status?"},
        FirstWord{"frobnicate", "unknown command 'frobnicate'"}));

namespace {

struct SetValue {
    const char* line;
    const char* message;  // empty when the line parses
};

std::ostream& operator<<(std::ostream& os, const SetValue& s) {
    return os << "'" << s.line << "'";
}

class ScenarioSetValue : public ::testing::TestWithParam<SetValue> {};

}  // namespace

// A variable that takes only a number is given one, as the console would
// take it, or the line is wrong; any other variable takes any text.
TEST_P(ScenarioSetValue, IsANumberWhereTheVariableTakesOne) {
    const host::Vocabulary vocabulary{{"znq_scoretowin", "name"}, {}, {"znq_scoretowin"}};
    const std::string message = GetParam().message;
    if (message.empty()) {
        EXPECT_NO_THROW(host::parseLine(GetParam().line, 1, vocabulary));
    } else {
        EXPECT_EQ(thrownMessage<host::LineError>(
                      [&] { host::parseLine(GetParam().line, 1, vocabulary); }),
                  message);
    }
}
INSTANTIATE_TEST_SUITE_P(
    Parse, ScenarioSetValue,
    ::testing::Values(SetValue{"set znq_scoretowin 3", ""},
                      SetValue{"set znq_scoretowin -2.5e1", ""},
                      SetValue{"set znq_scoretowin +inf", ""}, SetValue{"set name lots", ""},
                      // Not registered, as far as the parser knows: the module's
                      // registrations judge its name before play.
                      SetValue{"set znq_scortowin lots", ""},
                      SetValue{"set znq_scoretowin lots",
                               "console variable znq_scoretowin takes a number, not 'lots'"},
                      SetValue{"set znq_scoretowin 3x",
                               "console variable znq_scoretowin takes a number, not '3x'"},
                      SetValue{"set znq_scoretowin nan",
                               "console variable znq_scoretowin takes a number, not 'nan'"}));

// Every command that parses is noted, the lines after a wrong one too,
// while only those before it are taken for play.
TEST(Scenario, EveryCommandThatParsesIsNotedPastAWrongLine) {
    const std::string text = "set a 1\nbogus\nset b 2\nstatus\n";
    host::LineReader lines = host::LineReader::ofText(text, "play.match");
    std::vector<int> taken, noted;
    EXPECT_THROW(host::checkScenario(
                     lines, [&](host::Command&& c) { taken.push_back(c.line); }, {},
                     [&](const host::Command& c) { noted.push_back(c.line); }),
                 host::ScenarioError);
    EXPECT_EQ(taken, std::vector<int>{1});
    EXPECT_EQ(noted, (std::vector<int>{1, 3, 4}));
}

namespace {

struct Slip {
    const char* name;
    // The expected names in the order nearestNames returns them; empty when it should offer none.
    std::vector<std::string> meant;
};

std::ostream& operator<<(std::ostream& os, const Slip& s) {
    return os << "'" << s.name << "'";
}

class NearestNames : public ::testing::TestWithParam<Slip> {};

}  // namespace

// The one helper every refused name goes through, with plain words.
TEST_P(NearestNames, AreTheCandidatesASlipMeant) {
    constexpr std::string_view kWords[] = {"play",           "validate",   "console",
                                           "operations",     "znq_enable", "znq_scoretowin",
                                           "znq_stateinchat"};
    // The matcher and the sentence made from its result are tested on the same words, so both must
    // agree on when there is nothing to suggest.
    EXPECT_EQ(host::nearestNames(GetParam().name, kWords), GetParam().meant);
    const std::string hint = host::didYouMean(GetParam().name, kWords);
    // With no near name the hint is an empty string, not a question without an answer.
    EXPECT_EQ(hint, GetParam().meant.empty()
                        ? ""
                        : "did you mean " + host::eitherOf(GetParam().meant) + "?");
}

// "pl" is completed to play though it is only two letters long, while "yalp", the same letters
// reversed, is too far off. "play" is itself a candidate and gets no suggestion, so an empty
// result does not prove a name unknown.
INSTANTIATE_TEST_SUITE_P(
    Names, NearestNames,
    ::testing::Values(
        // Two letters swapped is one slip, as is one letter added, lost or changed.
        Slip{"plya", {"play"}}, Slip{"vaildate", {"validate"}}, Slip{"consle", {"console"}},
        Slip{"znq_scortowin", {"znq_scoretowin"}}, Slip{"ZNQ_ENABLE", {"znq_enable"}},
        // Cut short: every candidate it starts.
        Slip{"znq_s", {"znq_scoretowin", "znq_stateinchat"}}, Slip{"op", {"operations"}},
        // Nothing near, or the name itself.
        Slip{"frob", {}}, Slip{"pl", {"play"}}, Slip{"yalp", {}}, Slip{"play", {}}));
