// What a failure says once it is shrunk: the hook run a leak names is the
// count of hook runs, and a reproducer says what its own commands show.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "module_options.h"
#include "text_contains.h"
#include "validate/checks/check.h"
#include "validate/checks/recording.h"
#include "validate/reproducers/reproducer.h"

namespace {

using host::validate::Reproduction;

// Runs checks on modules built with known flaws and compares the wording of the failures they
// report. The first suite records a short scenario and asks wrapperLeak which hook run left a
// wrapper alive. The second runs a whole check, takes the reproduction from its failed result,
// shrinks it and plays the shrunk commands once more. Both suites take their cases from tables,
// whose names also label the tests.
struct LeakCase {
    const char* name;
    const char* commands;
    // The number of the leaking hook run, kept as text because it is pasted into the expected
    // message.
    const char* says;
};

// GoogleTest finds this by argument type and prints the name in place of the struct's raw bytes.
void PrintTo(const LeakCase& c, std::ostream* os) {
    *os << c.name;
}

class LeakingHookRun : public ::testing::TestWithParam<LeakCase> {};

// The test module leaks a wrapper in its goal handler; lines the host
// writes between hooks are no hook runs.
TEST_P(LeakingHookRun, IsCountedAmongHookRunsOnly) {
    const LeakCase& c = GetParam();
    const host::Scenario scenario = host::parseScenarioText(c.commands, c.name);
    const host::validate::Recording r = host::validate::record(FLAWED_WRAPPER_LEAK, scenario);
    // The play itself has to be sound first, otherwise a missing or odd leak would say nothing
    // about the counting.
    ASSERT_EQ(host::validate::playProblem(r), "");
    const auto leak = host::validate::wrapperLeak(r);
    ASSERT_TRUE(leak);
    EXPECT_EQ(leak->kind, host::validate::Promise::noWrapperWhenHandlerReturns);
    EXPECT_EQ(leak->text, std::string("1 wrappers still alive when hook run ") + c.says +
                              " (\"Function TAGame.PlayerController_TA.NotifyGoalScored\") "
                              "returned");
}

// start and spawn are one hook run each, so the goal after them is run 3. It stays 3 with two
// status commands in between, and 1 with a status before it.
INSTANTIATE_TEST_SUITE_P(Recording, LeakingHookRun,
                         ::testing::Values(LeakCase{"alone", "goal 0\n", "1"},
                                           LeakCase{"after_status", "status\ngoal 0\n", "1"},
                                           LeakCase{"after_hooks", "start\nspawn\ngoal 0\n", "3"},
                                           LeakCase{"status_between",
                                                    "start\nstatus\nspawn\nstatus\ngoal 0\n", "3"}),
                         caseName);

struct ShrinkCase {
    const char* name;
    const char* module;
    // Has to name an existing check: failureOf dereferences what findCheck returns for it.
    const char* check;
    std::vector<std::string> commands;  // once shrunk
    const char* came;                   // part of what came, once shrunk
};

void PrintTo(const ShrinkCase& c, std::ostream* os) {
    *os << c.name;
}

class ShrunkReproduction : public ::testing::TestWithParam<ShrinkCase> {};

// GoogleTest's fatal assertions need a function returning void, so a check that passes is only
// noted here. Without a reproduction an empty one is returned, and the caller's assertion on shows
// ends the test.
Reproduction failureOf(const ShrinkCase& c) {
    host::validate::Options options = optionsFor(c.module);
    options.depth = 2;
    const auto result = host::validate::runCheck(*host::validate::findCheck(c.check), options);
    EXPECT_FALSE(result.passed) << result.detail;
    return result.reproduction.value_or(Reproduction{});
}

// Played again, the shrunk commands show the failure just as the file says.
TEST_P(ShrunkReproduction, SaysWhatItsOwnCommandsShow) {
    const ShrinkCase& c = GetParam();
    const Reproduction found = failureOf(c);
    ASSERT_TRUE(found.shows);
    const Reproduction shrunk = host::validate::shrink(found);
    std::vector<std::string> texts;
    for (const host::Command& command : shrunk.commands) texts.push_back(command.text);
    EXPECT_EQ(texts, c.commands);
    EXPECT_CONTAINS(shrunk.came, c.came);
    // The shrunk fault has to go along with the shrunk commands: its index fits that list, and the
    // fault-sweep failures depend on it.
    const std::optional<Reproduction::Shown> again = shrunk.shows(shrunk.commands, shrunk.fault);
    ASSERT_TRUE(again);
    // Whole texts are compared here, so a hook run number or count left from the longer play would
    // show.
    EXPECT_EQ(shrunk.expected, again->expected);
    EXPECT_EQ(shrunk.came, again->came);
}

// The hook run numbers are those of the shrunk commands. The leak under a fault keeps start, which
// is run 1, so its goal is run 2, while the other two leaks shrink to a lone goal, which is run 1.
INSTANTIATE_TEST_SUITE_P(
    Reproducer, ShrunkReproduction,
    ::testing::Values(
        ShrinkCase{
            "leak_in_scenario", FLAWED_WRAPPER_LEAK, "wrappers", {"goal 0"}, "when hook run 1 ("},
        ShrinkCase{"leak_in_cycle", FLAWED_WRAPPER_LEAK, "cycles", {"goal 1"}, "when hook run 1 ("},
        ShrinkCase{"leak_under_fault",
                   FLAWED_WRAPPER_LEAK,
                   "fault-sweep",
                   {"start", "goal 0"},
                   "when hook run 2 ("},
        ShrinkCase{"swallowed",
                   FLAWED_SWALLOW,
                   "fault-sweep",
                   {"goal 0"},
                   "the exception was swallowed, but the contract lets it reach the host"},
        ShrinkCase{"tables_with_outputs",
                   FLAWED_SEQVARS_TRUE,
                   "wrappers",
                   {"start"},
                   "1 of 1 variable tables were asked for with outputs"},
        ShrinkCase{"rules_parting",
                   FLAWED_LEAD_OF_THREE,
                   "rules",
                   {"set znq_enable 1", "set znq_scoretowin 3", "score 2 1", "set znq_overtime 1",
                    "goal 0"},
                   "the model writes 'console: Ending game', the module no more lines"}),
    caseName);

}  // namespace
