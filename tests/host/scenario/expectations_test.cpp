// Expect lines: how they parse and where they may stand, and how the lines
// a command writes are judged against them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scenario/expectations.h"
#include "scenario/held_scenario.h"
#include "scenario/scenario.h"
#include "thrown_message.h"

namespace {

// The first tests feed text to the parser, which must turn expect lines into commands or list
// their mistakes by line. The judging tests skip the text and drive host::Expectations by hand: a
// command goes in through next, the lines it wrote through seen, its expect lines through next
// again, and end closes the run. Reports come out through a callback and are compared word for
// word.
host::Scenario parse(const std::string& text) {
    return host::parseScenarioText(text, "e.match");
}

// The parsed scenario is thrown away; what counts is the message of the ScenarioError, in which
// several mistakes are joined by line feeds.
std::string errorOf(const std::string& text) {
    return thrownMessage<host::ScenarioError>([&] { parse(text); });
}

}  // namespace

TEST(ExpectLine, TakesTheRestOfItsLineAsItStands) {
    // Play's lines hold '#' and runs of blanks: an expect line has no comment
    // but after 'nothing'.
    const host::Scenario s = parse(
        "start\n  expect\tconsole: a  b # c \nspawn\nexpect nothing  # none\r\nstatus\nexpect "
        "nothing "
        "more\n");
    ASSERT_EQ(s.commands.size(), 6u);
    EXPECT_EQ(s.commands[1].op, host::Command::Op::expect);
    // The tab after the word expect only separates. The two inner blanks, the '#' and the blank at
    // the end belong to the expected line.
    EXPECT_EQ(s.commands[1].expected, "console: a  b # c ");
    EXPECT_EQ(s.commands[1].line, 2);
    // An expected line of nullopt stands for 'expect nothing', so it cannot be mixed up with a
    // line of text. The comment and the CR behind it leave no trace.
    EXPECT_EQ(s.commands[3].expected, std::nullopt);
    // With another word after it, 'nothing' loses its special meaning and the whole is a line to
    // match.
    EXPECT_EQ(s.commands[5].expected, "nothing more");
    // Held for play and parsed again, it is the same line.
    host::HeldScenario held("e.match");
    for (const host::Command& c : s.commands) held.add(c);
    host::HeldScenario::Reader reader = held.reader();
    for (const host::Command& c : s.commands) {
        const auto again = reader.next();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->op, c.op);
        EXPECT_EQ(again->expected, c.expected);
        EXPECT_EQ(again->line, c.line);
    }
}

TEST(ExpectLine, MistakesAreListedWithTheOthers) {
    EXPECT_EQ(errorOf("expect console: x\nstart\nexpect\nexpect # c\ngoal 5\nstatus\n"
                      "expect nothing\nexpect status: score 0:0 playing\nspawn\nexpect a\n"
                      "expect nothing\n"),
              "e.match:1: expect before any command: it says what the command before it writes\n"
              "e.match:3: nothing after expect: give the line the command writes, or 'nothing' "
              "(usage: expect LINE|nothing)\n"
              "e.match:4: nothing after expect: give the line the command writes, or 'nothing' "
              "(usage: expect LINE|nothing)\n"
              "e.match:5: side '5' is not a whole number from 0 to 1 (usage: goal 0|1)\n"
              "e.match:8: 'expect nothing' beside other expect lines of the same command\n"
              "e.match:11: 'expect nothing' beside other expect lines of the same command");
    EXPECT_EQ(errorOf("# a comment is no command\nexpect nothing\n"),
              "e.match:2: expect before any command: it says what the command before it writes");
}

namespace {

// A command at line `line` that writes `wrote`, with its expect lines.
struct Played {
    int line;
    std::vector<std::string> wrote;
    // A nullopt entry is 'expect nothing'. An empty list is different: the command has no expect
    // lines, and whatever it wrote passes, as in the case "unchecked".
    std::vector<std::optional<std::string>> expected;
};

struct JudgeCase {
    const char* name;
    std::vector<Played> played;
    std::vector<std::string> reports;
};

// Lets gtest show a failing case by its name.
std::ostream& operator<<(std::ostream& os, const JudgeCase& c) {
    return os << c.name;
}

// Plays the commands through one Expectations object and returns its reports in the order they
// came.
std::vector<std::string> judged(const std::vector<Played>& played) {
    std::vector<std::string> reports;
    host::Expectations expectations("e.match",
                                    [&](const std::string& line) { reports.push_back(line); });
    for (const Played& p : played) {
        host::Command command;
        // Any operation but expect would do; the reports quote the text, which is why they all
        // speak of 'goal 0'.
        command.op = host::Command::Op::goal;
        command.line = p.line;
        command.text = "goal 0";
        expectations.next(command);
        for (const std::string& line : p.wrote) expectations.seen(line);
        int at = p.line;
        for (const auto& e : p.expected) {
            host::Command expect;
            expect.op = host::Command::Op::expect;
            expect.line = ++at;
            expect.expected = e;
            expectations.next(expect);
        }
    }
    // No further command follows the last one, so end has to tell the judge that nothing more will
    // come.
    expectations.end();
    // Checked here so that every case also proves the count equal to the number of reports.
    EXPECT_EQ(expectations.broken(), static_cast<int>(reports.size()));
    return reports;
}

class Judging : public ::testing::TestWithParam<JudgeCase> {};

// The number of the expect line follows the colon directly, so each expected report starts with
// its digits.
const std::string kBroken = "host: e.match:";

}  // namespace

TEST_P(Judging, ReportsEachBrokenExpectationOnce) {
    EXPECT_EQ(judged(GetParam().played), GetParam().reports);
}

// The function at the end makes the case names part of the test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, Judging,
    ::testing::Values(
        JudgeCase{"unchecked", {{1, {"console: a"}, {}}, {3, {}, {}}}, {}},
        JudgeCase{"held", {{1, {"console: a", "chat: T: b"}, {"console: a", "chat: T: b"}}}, {}},
        JudgeCase{"nothing_held", {{1, {}, {std::nullopt}}}, {}},
        // Echo and trace lines are no command's: --echo and --trace change nothing.
        JudgeCase{"echo_trace",
                  {{1, {"> goal 0", "trace: X::y()", "game: EndGame"}, {"game: EndGame"}}},
                  {}},
        JudgeCase{
            "other_line",
            {{1, {"console: a"}, {"console: b"}}},
            {kBroken +
             "2: broken expectation of 'goal 0' (line 1): expected \"console: b\" as its line 1, "
             "came \"console: a\""}},
        JudgeCase{
            "second_of_two",
            {{4, {"console: a", "game: EndGame"}, {"console: a", "game: StartOvertime"}}},
            {kBroken +
             "6: broken expectation of 'goal 0' (line 4): expected "
             "\"game: StartOvertime\" as its line 2, came \"console: a\" | \"game: EndGame\""}},
        JudgeCase{"none_came",
                  {{1, {}, {"console: a"}}},
                  {kBroken + "2: broken expectation of 'goal 0' (line 1): expected "
                             "\"console: a\" as its line 1, came nothing"}},
        JudgeCase{"one_more",
                  {{1, {"console: a", "console: b"}, {"console: a"}}},
                  {kBroken + "2: broken expectation of 'goal 0' (line 1): expected no line after "
                             "\"console: a\", came \"console: a\" | \"console: b\""}},
        JudgeCase{"nothing_broken",
                  {{1, {"status: score 0:0 playing"}, {std::nullopt}}},
                  {kBroken + "2: broken expectation of 'goal 0' (line 1): expected nothing, came "
                             "\"status: score 0:0 playing\""}},
        // Every command is judged, the ones after a broken one too.
        JudgeCase{"each",
                  {{1, {"console: a"}, {"console: x"}},
                   {3, {"console: b"}, {"console: b"}},
                   {5, {"console: c"}, {"console: y"}}},
                  {kBroken + "2: broken expectation of 'goal 0' (line 1): expected "
                             "\"console: x\" as its line 1, came \"console: a\"",
                   kBroken + "6: broken expectation of 'goal 0' (line 5): expected "
                             "\"console: y\" as its line 1, came \"console: c\""}}),
    [](const auto& info) { return std::string(info.param.name); });
