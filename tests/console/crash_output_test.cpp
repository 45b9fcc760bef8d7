// A module that crashes or hangs in a handler leaves every line the host
// wrote before it: the echoed commands, and the trace of the host call the
// module made just before it crashed.
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "spawned_console.h"
#include "temporary_folder.h"
#include "text_contains.h"

namespace {

constexpr const char* kScenario = "set znq_enable 1\nspawn\ngoal 0\nstatus\n";

struct Ending {
    const char* name;
    const char* program;  // play or console
    SpawnedConsole::Through through;
    const char* module;
    // What the module does in the goal's handler: crashes after a host call,
    // or never returns (the test then kills the program).
    bool hangs;
};

std::ostream& operator<<(std::ostream& os, const Ending& e) {
    return os << e.name;
}

class ModuleEnding : public ::testing::TestWithParam<Ending> {};

#define ASSERT_SHOWS(session, text)                                                        \
    ASSERT_TRUE((session).waitFor(text)) << "waiting for: " << (text) << "\n--- screen:\n" \
                                         << (session).screen()

}  // namespace

TEST_P(ModuleEnding, LeavesEveryLineWrittenBeforeIt) {
    const Ending& e = GetParam();
    const TemporaryFolder folder("crash_output");
    const std::string scenario = (folder.path() / "crash.match").string();
    std::ofstream(scenario) << kScenario;
    std::vector<std::string> arguments{ZANQUIL_HOST_PATH, e.program,  "--echo",
                                       "--trace",         "--module", e.module};
    const bool play = std::string(e.program) == "play";
    if (play) arguments.push_back(scenario);
    SpawnedConsole session(e.through, arguments);
    if (!play) {
        session.type(kScenario);
        if (e.through == SpawnedConsole::Through::Pipes) session.closeInput();
    }
    // In order: before the call into the module, and while it ran.
    ASSERT_SHOWS(session, "> spawn");
    ASSERT_SHOWS(session, "> goal 0");
    if (e.hangs) {
        session.sendSignal(SIGKILL);
        EXPECT_EQ(session.exitStatus(), 128 + SIGKILL) << session.screen();
        return;
    }
    ASSERT_SHOWS(session, "trace: GameWrapper::IsInGame");
    EXPECT_EQ(session.exitStatus(), 128 + SIGABRT) << session.screen();
    EXPECT_NOT_CONTAINS(session.screen(), "> status");
}

INSTANTIATE_TEST_SUITE_P(
    Host, ModuleEnding,
    ::testing::Values(
        Ending{"PlayToAPipe", "play", SpawnedConsole::Through::Pipes, FLAWED_CRASH, false},
        Ending{"PlayAtATerminal", "play", SpawnedConsole::Through::Terminal, FLAWED_CRASH, false},
        Ending{"ConsoleFromAPipe", "console", SpawnedConsole::Through::Pipes, FLAWED_CRASH, false},
        Ending{"PlayToAPipeHanging", "play", SpawnedConsole::Through::Pipes, FLAWED_HANG_IN_HANDLER,
               true},
        Ending{"ConsoleFromAPipeHanging", "console", SpawnedConsole::Through::Pipes,
               FLAWED_HANG_IN_HANDLER, true}),
    caseName);
