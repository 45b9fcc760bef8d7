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
#include "module_options.h"
#include "text_contains.h"
#include "validate/checks/check.h"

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
    {.name = "wrong_version",
     .path = FLAWED_WRONG_VERSION,
     .failing = "record",
     .says = "interface version 94, expected 95",
     .others = Others::fail,
     .except = {}},
    {.name = "empty_name",
     .path = FLAWED_EMPTY_NAME,
     .failing = "record",
     .says = "class name is empty",
     .others = Others::fail,
     .except = {}},
    {.name = "slot_mismatch",
     .path = FLAWED_SLOT_MISMATCH,
     .failing = "record",
     .says = "deleteMe slot is not the exported 'deleteMe'",
     .others = Others::fail,
     .except = {}},
    {.name = "hook_left",
     .path = FLAWED_HOOK_LEFT,
     .failing = "unload",
     .says = "1 hooks left after onUnload",
     .others = Others::pass,
     .except = {"rules"}},
    {.name = "wrapper_leak",
     .path = FLAWED_WRAPPER_LEAK,
     .failing = "wrappers",
     .says = "wrappers still alive",
     .others = Others::pass,
     .except = {"cycles", "fault-sweep", "rules"}},
    {.name = "wrapper_leak_cycles",
     .path = FLAWED_WRAPPER_LEAK,
     .failing = "cycles",
     .says = "wrappers alive after",
     .others = Others::pass,
     .except = {"wrappers", "fault-sweep", "rules"}},
    {.name = "swallow",
     .path = FLAWED_SWALLOW,
     .failing = "fault-sweep",
     .says = "the exception was swallowed, but the contract lets it reach the host",
     .others = Others::pass,
     .except = {"rules"}},
    {.name = "swallow_load_unload",
     .path = FLAWED_SWALLOW_LOAD_UNLOAD,
     .failing = "fault-sweep",
     .says = "the load did not fail with the injected fault",
     .others = Others::pass,
     .except = {"rules"}},
    {.name = "seqvars_true",
     .path = FLAWED_SEQVARS_TRUE,
     .failing = "wrappers",
     .says = "variable tables were asked for with outputs, GetAllSequenceVariables(true)",
     .others = Others::pass,
     .except = {"rules"}},
    {.name = "throw_on_load",
     .path = FLAWED_THROW_ON_LOAD,
     .failing = "cvars",
     .says = "onLoad failed: an exception of no standard type",
     .others = Others::fail,
     .except = {"record", "singleton"}},
    {.name = "leak_per_load",
     .path = FLAWED_LEAK_PER_LOAD,
     .failing = "cycles",
     .says = "grew more than 64 KiB",
     .others = Others::pass,
     .except = {"rules"}},
    {.name = "deleteme_keeps",
     .path = FLAWED_DELETEME_KEEPS,
     .failing = "singleton",
     .says = "deleteMe left the handle holding the object",
     .others = Others::pass,
     .except = {"rules"}},
    {.name = "hook_missing",
     .path = FLAWED_HOOK_MISSING,
     .failing = "hooks",
     .says = "onLoad hooked [",
     .others = Others::pass,
     .except = {"rules"}},
    {.name = "cvar_default",
     .path = FLAWED_CVAR_DEFAULT,
     .failing = "cvars",
     .says = "registration 1: ",
     .others = Others::pass,
     .except = {"rules"}},
    {.name = "throw_in_get_plugin",
     .path = FLAWED_THROW_IN_GET_PLUGIN,
     .failing = "singleton",
     .says = "getPlugin failed: no plugin today",
     .others = Others::fail,
     .except = {"record"}},
    {.name = "throw_in_delete_me",
     .path = FLAWED_THROW_IN_DELETE_ME,
     .failing = "singleton",
     .says = "deleteMe failed: deleteMe refused",
     .others = Others::pass,
     .except = {"load-time", "unload", "fault-sweep", "rules"}},
    {.name = "throw_foreign_in_delete_me",
     .path = FLAWED_THROW_FOREIGN_IN_DELETE_ME,
     .failing = "load-time",
     .says = "exception in deleteMe: an exception of no standard type",
     .others = Others::pass,
     .except = {"singleton", "unload", "fault-sweep", "rules"}},
    {.name = "text_at_0x10",
     .path = FLAWED_TEXT_AT_0X10,
     .failing = "record",
     .says = "the 'exports' record's source path is not a zero-terminated text of the module",
     .others = Others::fail,
     .except = {}},
    {.name = "text_in_gap",
     .path = FLAWED_TEXT_IN_GAP,
     .failing = "record",
     .says = "the 'exports' record's source path is not a zero-terminated text of the module",
     .others = Others::fail,
     .except = {}},
    {.name = "thread_left",
     .path = FLAWED_THREAD_LEFT,
     .failing = "threads",
     .says =
         "onLoad started a thread (2 threads after it, 1 before); 2 threads still alive after the "
         "unload, 1 before the load",
     .others = Others::pass,
     .except = {"rules"}},
    {.name = "off_thread_log",
     .path = FLAWED_OFF_THREAD_LOG,
     .failing = "threads",
     .says =
         "CVarManagerWrapper::log was called on a thread of the module's own, not the thread that "
         "called hook \"Function TAGame.PlayerController_TA.NotifyGoalScored\"",
     .others = Others::pass,
     .except = {"rules"}},
    {.name = "sleep_in_handler",
     .path = FLAWED_SLEEP_IN_HANDLER,
     .failing = "threads",
     .says = "hook \"Function TAGame.PlayerController_TA.NotifyGoalScored\" called clock_nanosleep",
     .others = Others::pass,
     .except = {"rules"}},
    {.name = "file_in_handler",
     .path = FLAWED_FILE_IN_HANDLER,
     .failing = "threads",
     .says = "hook \"Function TAGame.PlayerController_TA.NotifyGoalScored\" called openat on ",
     .others = Others::pass,
     .except = {"rules"}},
    {.name = "spin_in_handler",
     .path = FLAWED_SPIN_IN_HANDLER,
     .failing = "threads",
     .says = "NotifyGoalScored\" used ",
     .others = Others::pass,
     .except = {"rules"}},
    {.name = "lead_of_three",
     .path = FLAWED_LEAD_OF_THREE,
     .failing = "rules",
     .says = "the sequence 'set znq_overtime 1; goal 0' (2 commands, the shortest that disagrees",
     .others = Others::pass,
     .except = {}},
    {.name = "gate_on_any_marker",
     .path = FLAWED_GATE_ON_ANY_MARKER,
     .failing = "rules",
     .says = "the sequence 'seqvar GameInfo_Pirravel int 1; goal 0' (2 commands, the shortest",
     .others = Others::pass,
     // Its scenarios meet such a marker, where the gate it opens makes
     // host calls that the sweep then finds faults in.
     .except = {"fault-sweep"}},
    {.name = "overtime_lead_of_three",
     .path = FLAWED_OVERTIME_LEAD_OF_THREE,
     .failing = "rules",
     .says = "from overtime at 3:3, begun with the game's own, the sequence 'score 3 1; goal 0' (2 "
             "commands, the shortest",
     .others = Others::pass,
     .except = {}}};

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
