// The validator against modules broken on purpose: each flaw fails the check
// that guards its promise, every other check of the registry passes or fails
// as the flaw leaves it, and no check of the registry is without a flaw.
#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "case_name.h"
#include "checks/check.h"
#include "module_options.h"
#include "text_contains.h"

namespace {

using host::validate::Check;
using host::validate::CheckResult;

// What a flaw does to the checks beside the one that guards its promise:
// most leave them passing, a module the host refuses or cannot load fails
// them all. `except` names the checks that go the other way: `rules` among
// them for every flaw of the test plugin, which referees nothing. The
// mutants are the shipped plugin with a fault in its rules.
enum class Others { pass, fail };

struct FlawCase {
    const char* name;
    const char* path;
    const char* failing;  // the check that must fail
    const char* says;     // part of its detail
    Others others;
    std::vector<std::string_view> except;
};

void PrintTo(const FlawCase& c, std::ostream* os) {
    *os << c.name;
}

CheckResult run(const Check& check, const char* module) {
    // load-time is timed: here it only has to load and unload.
    host::validate::Options options = optionsFor(module, 20);
    // Every flaw of the table shows within two commands.
    options.depth = 2;
    return host::validate::runCheck(check, options);
}

CheckResult run(std::string_view check, const char* module) {
    const Check* found = host::validate::findCheck(check);
    if (!found) return {false, fmt::format("no check {}", check)};
    return run(*found, module);
}

const std::vector<FlawCase> kFlaws = {
    {"wrong_version",
     FLAWED_WRONG_VERSION,
     "record",
     "interface version 94, expected 95",
     Others::fail,
     {}},
    {"empty_name", FLAWED_EMPTY_NAME, "record", "class name is empty", Others::fail, {}},
    {"slot_mismatch",
     FLAWED_SLOT_MISMATCH,
     "record",
     "deleteMe slot is not the exported 'deleteMe'",
     Others::fail,
     {}},
    {"hook_left",
     FLAWED_HOOK_LEFT,
     "unload",
     "1 hooks left after onUnload",
     Others::pass,
     {"rules"}},
    {"wrapper_leak",
     FLAWED_WRAPPER_LEAK,
     "wrappers",
     "wrappers still alive",
     Others::pass,
     {"cycles", "fault-sweep", "rules"}},
    {"wrapper_leak_cycles",
     FLAWED_WRAPPER_LEAK,
     "cycles",
     "wrappers alive after",
     Others::pass,
     {"wrappers", "fault-sweep", "rules"}},
    {"swallow",
     FLAWED_SWALLOW,
     "fault-sweep",
     "the exception was swallowed, but the contract lets it reach the host",
     Others::pass,
     {"rules"}},
    {"swallow_load_unload",
     FLAWED_SWALLOW_LOAD_UNLOAD,
     "fault-sweep",
     "the load did not fail with the injected fault",
     Others::pass,
     {"rules"}},
    {"seqvars_true",
     FLAWED_SEQVARS_TRUE,
     "wrappers",
     "variable tables were asked for with outputs, GetAllSequenceVariables(true)",
     Others::pass,
     {"rules"}},
    {"throw_on_load",
     FLAWED_THROW_ON_LOAD,
     "cvars",
     "onLoad failed: an exception of no standard type",
     Others::fail,
     {"record", "singleton"}},
    {"leak_per_load",
     FLAWED_LEAK_PER_LOAD,
     "cycles",
     "grew more than 64 KiB",
     Others::pass,
     {"rules"}},
    {"deleteme_keeps",
     FLAWED_DELETEME_KEEPS,
     "singleton",
     "deleteMe left the handle holding the object",
     Others::pass,
     {"rules"}},
    {"hook_missing", FLAWED_HOOK_MISSING, "hooks", "onLoad hooked [", Others::pass, {"rules"}},
    {"cvar_default", FLAWED_CVAR_DEFAULT, "cvars", "registration 1: ", Others::pass, {"rules"}},
    {"throw_in_get_plugin",
     FLAWED_THROW_IN_GET_PLUGIN,
     "singleton",
     "getPlugin failed: no plugin today",
     Others::fail,
     {"record"}},
    {"throw_in_delete_me",
     FLAWED_THROW_IN_DELETE_ME,
     "singleton",
     "deleteMe failed: deleteMe refused",
     Others::pass,
     {"load-time", "unload", "fault-sweep", "rules"}},
    {"throw_foreign_in_delete_me",
     FLAWED_THROW_FOREIGN_IN_DELETE_ME,
     "load-time",
     "exception in deleteMe: an exception of no standard type",
     Others::pass,
     {"singleton", "unload", "fault-sweep", "rules"}},
    {"text_at_0x10",
     FLAWED_TEXT_AT_0X10,
     "record",
     "the 'exports' record's source path is not a zero-terminated text of the module",
     Others::fail,
     {}},
    {"text_in_gap",
     FLAWED_TEXT_IN_GAP,
     "record",
     "the 'exports' record's source path is not a zero-terminated text of the module",
     Others::fail,
     {}},
    {"thread_left",
     FLAWED_THREAD_LEFT,
     "threads",
     "onLoad started a thread (2 threads after it, 1 before); 2 threads still alive after the "
     "unload, 1 before the load",
     Others::pass,
     {"rules"}},
    {"off_thread_log",
     FLAWED_OFF_THREAD_LOG,
     "threads",
     "CVarManagerWrapper::log was called on a thread of the module's own, not the thread that "
     "called hook \"Function TAGame.PlayerController_TA.NotifyGoalScored\"",
     Others::pass,
     {"rules"}},
    {"sleep_in_handler",
     FLAWED_SLEEP_IN_HANDLER,
     "threads",
     "hook \"Function TAGame.PlayerController_TA.NotifyGoalScored\" called clock_nanosleep",
     Others::pass,
     {"rules"}},
    {"file_in_handler",
     FLAWED_FILE_IN_HANDLER,
     "threads",
     "hook \"Function TAGame.PlayerController_TA.NotifyGoalScored\" called openat on ",
     Others::pass,
     {"rules"}},
    {"spin_in_handler",
     FLAWED_SPIN_IN_HANDLER,
     "threads",
     "NotifyGoalScored\" used ",
     Others::pass,
     {"rules"}},
    {"lead_of_three",
     FLAWED_LEAD_OF_THREE,
     "rules",
     "the sequence 'set znq_overtime 1; goal 0' (2 commands, the shortest that disagrees",
     Others::pass,
     {}},
    {"gate_on_any_marker",
     FLAWED_GATE_ON_ANY_MARKER,
     "rules",
     "the sequence 'seqvar GameInfo_Pirravel int 1; goal 0' (2 commands, the shortest",
     Others::pass,
     // Its scenarios meet such a marker, where the gate it opens makes
     // host calls that the sweep then finds faults in.
     {"fault-sweep"}},
    {"overtime_lead_of_three",
     FLAWED_OVERTIME_LEAD_OF_THREE,
     "rules",
     "from overtime at 3:3, begun with the game's own, the sequence 'score 3 1; goal 0' (2 "
     "commands, the shortest",
     Others::pass,
     {}},
};

class FlawedModule : public ::testing::TestWithParam<FlawCase> {};

TEST_P(FlawedModule, FailsItsCheckAndLeavesTheOthersAsItShould) {
    const FlawCase& c = GetParam();
    const CheckResult broken = run(c.failing, c.path);
    EXPECT_FALSE(broken.passed) << c.failing << ": " << broken.detail;
    EXPECT_CONTAINS(broken.detail, c.says);
    for (const Check& check : host::validate::allChecks()) {
        if (check.name == c.failing) continue;
        const bool excepted = std::ranges::find(c.except, check.name) != c.except.end();
        const bool passes = (c.others == Others::pass) != excepted;
        const CheckResult kept = run(check, c.path);
        EXPECT_EQ(kept.passed, passes) << check.name << ": " << kept.detail;
    }
}

INSTANTIATE_TEST_SUITE_P(Validator, FlawedModule, ::testing::ValuesIn(kFlaws), caseName);

// A check added to the validator comes with a test module that breaks it.
TEST(Validator, EveryCheckHasAFlawedModuleThatFailsIt) {
    for (const Check& check : host::validate::allChecks()) {
        const bool covered =
            std::ranges::any_of(kFlaws, [&](const FlawCase& c) { return check.name == c.failing; });
        EXPECT_TRUE(covered) << "no flawed module fails " << check.name;
    }
    for (const FlawCase& c : kFlaws) {
        EXPECT_NE(host::validate::findCheck(c.failing), nullptr) << c.name;
        for (std::string_view name : c.except)
            EXPECT_NE(host::validate::findCheck(name), nullptr) << c.name << ": " << name;
    }
}

// The test plugin keeps every promise of the loading contract but referees
// nothing, so the check that holds a module to the rules fails it at once.
TEST(Validator, ModuleWithoutFlawPassesEveryCheckButTheRulesItDoesNotPlay) {
    for (const Check& check : host::validate::allChecks()) {
        const CheckResult r = run(check, FLAWED_NONE);
        EXPECT_EQ(r.passed, check.name != "rules") << check.name << ": " << r.detail;
    }
    EXPECT_CONTAINS(run("rules", FLAWED_NONE).detail,
                    "(1 command, the shortest that disagrees; 0 "
                    "agreed before it)");
}

// The bound itself is the validator's business, not the suite's: here only
// that it is measured, reported and enforced.
TEST(Validator, LoadTimeReportsAndEnforcesItsBound) {
    host::validate::Options options;
    options.module = FLAWED_NONE;
    const host::validate::Check& check = *host::validate::findCheck("load-time");
    options.loadTimeLimitMs = 1e9;
    const CheckResult loose = host::validate::runCheck(check, options);
    EXPECT_TRUE(loose.passed) << loose.detail;
    EXPECT_CONTAINS(loose.detail, " ms (limit 1e+09 ms)");
    options.loadTimeLimitMs = 1e-6;
    EXPECT_FALSE(host::validate::runCheck(check, options).passed);
}

}  // namespace
