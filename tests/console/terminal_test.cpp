// zanquil-host console as a person meets it: typed into a pseudo-terminal,
// read off the screen; and as a script drives it, through pipes.
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "spawned_console.h"
#include "text_contains.h"

namespace {

constexpr const char* kPrompt = "zanquil> ";

std::vector<std::string> console(std::vector<std::string> more = {}) {
    std::vector<std::string> arguments{ZANQUIL_HOST_PATH, "console", "--module",
                                       ZANQUIL_MODULE_PATH};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// Types a line and waits for what it shows.
#define ASSERT_SHOWS(session, text)                                                        \
    ASSERT_TRUE((session).waitFor(text)) << "waiting for: " << (text) << "\n--- screen:\n" \
                                         << (session).screen()

}  // namespace

TEST(ConsoleAtATerminal, PlaysAMatchTypedLineByLine) {
    SpawnedConsole session(SpawnedConsole::Through::Terminal, console());
    ASSERT_SHOWS(session, kPrompt);
    session.type("znq_enable 1\r");
    ASSERT_SHOWS(session, kPrompt);
    session.type("znq_scoretowin 2\r");
    ASSERT_SHOWS(session, kPrompt);
    session.type("goal 0\r");
    ASSERT_SHOWS(session, kPrompt);
    session.type("goal 0\r");
    ASSERT_SHOWS(session, "console: Ending game");
    ASSERT_SHOWS(session, "game: EndGame");
    ASSERT_SHOWS(session, kPrompt);
    // A wrong line says so and the console goes on.
    session.type("goal 2\r");
    ASSERT_SHOWS(session, "console:5: side '2' is not a whole number from 0 to 1");
    ASSERT_SHOWS(session, kPrompt);
    session.type("status\r");
    ASSERT_SHOWS(session, "status: score 2:0 ended");
    // Tab finishes the variable's name; the line then shows the variable.
    session.type("znq_sc\t");
    ASSERT_SHOWS(session, "oretowin");
    session.type("\r");
    ASSERT_SHOWS(session, "znq_scoretowin = 2 (Match score to win)");
    ASSERT_SHOWS(session, kPrompt);
    // Ctrl-D on an empty line leaves; the failed line does not fail a
    // session at a terminal. Typed before the line editor reads key by key,
    // the terminal would take it as its own end of file.
    ASSERT_TRUE(session.waitForKeyByKey()) << session.screen();
    session.type("\x04");
    EXPECT_EQ(session.exitStatus(), 0) << session.screen();
}

TEST(ConsoleAtATerminal, TabListsTheWordsThatFitAndTheArrowsRecallLines) {
    SpawnedConsole session(SpawnedConsole::Through::Terminal, console());
    ASSERT_SHOWS(session, kPrompt);
    // Two variables start with znq_overtime: the first Tab adds what they
    // share, the second lists both.
    session.type("znq_o\t");
    ASSERT_SHOWS(session, "vertime");
    session.type("\t");
    ASSERT_SHOWS(session, "znq_overtime              znq_overtime_resetongoal");
    session.type("\r");
    ASSERT_SHOWS(session, "znq_overtime = 0 (Enable overtime)");
    // Up recalls the line.
    session.type("\x1b[A\r");
    ASSERT_SHOWS(session, "znq_overtime = 0 (Enable overtime)");
    // The words a command takes complete too.
    session.type("help go\t\r");
    ASSERT_SHOWS(session, "usage: goal 0|1");
    session.type("quit\r");
    EXPECT_EQ(session.exitStatus(), 0) << session.screen();
}

// Tab offers the values a command or a bool variable takes: the scores as
// they are, 0 or 1; a value beyond a bound is held, and the console says so.
TEST(ConsoleAtATerminal, TabCompletesValues) {
    SpawnedConsole session(SpawnedConsole::Through::Terminal, console());
    ASSERT_SHOWS(session, kPrompt);
    session.type("znq_enable \t");
    ASSERT_SHOWS(session, "\r\n0  1\r\n");
    session.type("1\r");
    ASSERT_SHOWS(session, kPrompt);
    session.type("goal 1\r");
    ASSERT_SHOWS(session, kPrompt);
    // The only score that fits is the side's own: 0 for side 0, then 1 for
    // side 1 (without it, "score 5" and "score 9" would be wrong lines).
    session.type("score \t5\rstatus\r");
    ASSERT_SHOWS(session, "status: score 0:5 playing");
    session.type("score 9 \t\rstatus\r");
    ASSERT_SHOWS(session, "status: score 9:5 playing");
    session.type("znq_scoretowin 99\r");
    ASSERT_SHOWS(session, "znq_scoretowin 99: held at the maximum, 50");
    session.type("exit\r");
    EXPECT_EQ(session.exitStatus(), 0) << session.screen();
}

// A list of words comes in columns that fit the terminal, filled down and
// then across, instead of one line the terminal wraps inside words.
TEST(ConsoleAtATerminal, TabListsTheWordsInColumnsThatFit) {
    SpawnedConsole session(SpawnedConsole::Through::Terminal, console(), 40);
    ASSERT_SHOWS(session, kPrompt);
    session.type("s\t");
    ASSERT_SHOWS(session, "\r\nscore   server  spawn   status\r\nseqvar  set     start\r\n");
    // The line typed so far is drawn again under the list.
    ASSERT_SHOWS(session, "zanquil> s");
    session.type("tatus\r");
    ASSERT_SHOWS(session, "status: score 0:0 playing");
    session.type("quit\r");
    EXPECT_EQ(session.exitStatus(), 0) << session.screen();
}

// Everything the load wrote is shown before the console waits for the first
// line, at a terminal and to a script that waits for output before writing.
TEST(ConsoleAtATerminal, ShowsTheLoadBeforeTheFirstLineIsTyped) {
    SpawnedConsole session(SpawnedConsole::Through::Terminal, console({"--trace"}));
    ASSERT_SHOWS(session,
                 "trace: GameWrapper::HookEventWithCallerPost(\"Function "
                 "TAGame.PlayerController_TA.NotifyGoalScored\")\r\nzanquil> ");
    session.type("quit\r");
    EXPECT_EQ(session.exitStatus(), 0) << session.screen();
}

TEST(ConsoleThroughPipes, ShowsTheLoadBeforeTheFirstLineArrives) {
    SpawnedConsole session(SpawnedConsole::Through::Pipes, console({"--trace"}));
    ASSERT_SHOWS(session,
                 "trace: GameWrapper::HookEventWithCallerPost(\"Function "
                 "TAGame.PlayerController_TA.NotifyGoalScored\")\n");
    session.type("status\n");
    ASSERT_SHOWS(session, "status: score 0:0 playing");
    session.closeInput();
    EXPECT_EQ(session.exitStatus(), 0) << session.screen();
}

// Output to a file or pipe while typing at a terminal: lines are read
// plainly, with the prompt, as on a build without line editing.
TEST(ConsoleAtATerminal, ReadsPlainlyWhenItsOutputIsNoTerminal) {
    SpawnedConsole session(SpawnedConsole::Through::TerminalInput, console());
    ASSERT_SHOWS(session, kPrompt);
    session.type("znq_scoretowin\r");
    ASSERT_SHOWS(session, "znq_scoretowin = 15 (Match score to win)");
    ASSERT_SHOWS(session, kPrompt);
    session.type("goal 2\r");
    ASSERT_SHOWS(session, "console:2: side '2' is not a whole number from 0 to 1");
    session.type("\x04");
    EXPECT_EQ(session.exitStatus(), 0) << session.screen();
}

// A script that waits for each line's effects before writing the next gets
// them: the console does not wait for more input first.
TEST(ConsoleThroughPipes, RunsEachLineAsItArrives) {
    SpawnedConsole session(SpawnedConsole::Through::Pipes, console());
    session.type("znq_scoretowin\n");
    ASSERT_SHOWS(session, "znq_scoretowin = 15 (Match score to win)");
    session.type("goal 2\n");
    ASSERT_SHOWS(session, "console:2: side '2' is not a whole number from 0 to 1");
    session.type("status\n");
    ASSERT_SHOWS(session, "status: score 0:0 playing");
    session.closeInput();
    EXPECT_EQ(session.exitStatus(), 2) << session.screen();
    EXPECT_NOT_CONTAINS(session.screen(), kPrompt);
}

namespace {

struct ControlKey {
    const char* name;
    SpawnedConsole::Through through;
    const char* keys;   // typed before Enter
    const char* shown;  // the control character, as the message shows it
};

class ControlCharacterTyped : public ::testing::TestWithParam<ControlKey> {};

}  // namespace

// A control character the terminal passes on is never run as (part of) a
// command: the line is refused whole, and the session goes on.
TEST_P(ControlCharacterTyped, RefusesTheLine) {
    const ControlKey& k = GetParam();
    SpawnedConsole session(k.through, console());
    ASSERT_SHOWS(session, kPrompt);
    if (k.through == SpawnedConsole::Through::Terminal) {
        ASSERT_TRUE(session.waitForKeyByKey()) << session.screen();
    }
    session.type(std::string(k.keys) + "\r");
    ASSERT_SHOWS(session, std::string("console:1: a control character (") + k.shown +
                              ") was typed; the line was not run");
    session.type("status\r");
    ASSERT_SHOWS(session, "status: score 0:0 playing");
    session.type("quit\r");
    EXPECT_EQ(session.exitStatus(), 0) << session.screen();
    EXPECT_NOT_CONTAINS(session.screen(), "console:2");
}

INSTANTIATE_TEST_SUITE_P(
    Console, ControlCharacterTyped,
    ::testing::Values(
        // libedit's quoted insert (Ctrl-V) puts the next key in the line as it is.
        ControlKey{"QuotedInsert", SpawnedConsole::Through::Terminal, "goal 0\x16\x01", "\\x01"},
        ControlKey{"QuotedCtrlD", SpawnedConsole::Through::Terminal, "status\x16\x04", "\\x04"},
        // Read plainly, an arrow key is its escape sequence in the line.
        ControlKey{"ArrowReadPlainly", SpawnedConsole::Through::TerminalInput, "status\x1b[A",
                   "\\x1b"},
        ControlKey{"QuotedDeleteReadPlainly", SpawnedConsole::Through::TerminalInput,
                   "goal 1\x16\x7f", "\\x7f"}),
    caseName);

namespace {

constexpr const char* kUnhook = "trace: GameWrapper::UnhookEventPost";

// How a console meets the terminal: through libedit, or plainly.
class CtrlCAtATerminal : public ::testing::TestWithParam<SpawnedConsole::Through> {};

}  // namespace

// Ctrl-C drops what is typed, shows a fresh prompt, and the session goes on;
// quit still leaves through the unload sequence.
TEST_P(CtrlCAtATerminal, DropsTheLineBeingTypedAndTheSessionGoesOn) {
    SpawnedConsole session(GetParam(), console({"--trace"}));
    ASSERT_SHOWS(session, kPrompt);
    session.type("goal 0 ju");
    session.type("\x03");
    ASSERT_SHOWS(session, kPrompt);
    // Run whole, the dropped text would have made "goal 0 justatus" a wrong line.
    session.type("status\r");
    ASSERT_SHOWS(session, "status: score 0:0 playing");
    ASSERT_SHOWS(session, kPrompt);
    session.type("\x03");
    ASSERT_SHOWS(session, kPrompt);
    session.type("quit\r");
    EXPECT_EQ(session.exitStatus(), 0) << session.screen();
    EXPECT_NOT_CONTAINS(session.screen(), "console:");
    EXPECT_CONTAINS(session.screen(), kUnhook);
}

INSTANTIATE_TEST_SUITE_P(Console, CtrlCAtATerminal,
                         ::testing::Values(SpawnedConsole::Through::Terminal,
                                           SpawnedConsole::Through::TerminalInput),
                         [](const auto& info) {
                             return info.param == SpawnedConsole::Through::Terminal ? "Edited"
                                                                                    : "Plain";
                         });

namespace {

struct Ending {
    const char* name;
    SpawnedConsole::Through through;
    int signal;
    int status;
};

class SignalEndsTheConsole : public ::testing::TestWithParam<Ending> {};

}  // namespace

// SIGINT from a pipe, and SIGTERM anywhere, end the console after the line
// it runs, with the unload sequence and the shell's status for the signal.
TEST_P(SignalEndsTheConsole, AfterTheLineWithTheUnloadSequence) {
    const Ending& e = GetParam();
    SpawnedConsole session(e.through, console({"--trace"}));
    session.type("status\n");
    ASSERT_SHOWS(session, "status: score 0:0 playing");
    session.sendSignal(e.signal);
    EXPECT_EQ(session.exitStatus(), e.status) << session.screen();
    std::string screen = session.screen();
    std::erase(screen, '\r');
    std::string expected;
    for (const char* event : {"Function TAGame.GameEvent_TA.EventMatchStarted",
                              "Function TAGame.GameEvent_Soccar_TA.OnBallSpawned",
                              "Function TAGame.PlayerController_TA.NotifyGoalScored"})
        expected += std::string(kUnhook) + "(\"" + event + "\")\n";
    EXPECT_TRUE(screen.ends_with(expected)) << screen;
}

INSTANTIATE_TEST_SUITE_P(
    Console, SignalEndsTheConsole,
    ::testing::Values(Ending{"InterruptFromAPipe", SpawnedConsole::Through::Pipes, SIGINT, 130},
                      Ending{"TerminateFromAPipe", SpawnedConsole::Through::Pipes, SIGTERM, 143},
                      Ending{"TerminateAtATerminal", SpawnedConsole::Through::Terminal, SIGTERM,
                             143}),
    caseName);
