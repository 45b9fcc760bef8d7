// The validator against modules broken on purpose: each flaw fails the check
// that guards its promise, and the checks it does not touch still pass.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "check.h"

namespace {

using host::validate::CheckResult;

struct FlawCase {
    const char* flaw;
    const char* path;
    const char* failing;  // the check that must fail
    const char* says;     // part of its detail
    std::vector<const char*> passing;
};

void PrintTo(const FlawCase& c, std::ostream* os) {
    *os << c.flaw;
}

CheckResult run(const char* check, const char* module) {
    host::validate::Options options;
    options.module = module;
    options.cycles = 20;
    const host::validate::Check* found = host::validate::findCheck(check);
    if (!found) return {false, std::string("no check ") + check};
    return host::validate::runCheck(*found, options);
}

class FlawedModule : public ::testing::TestWithParam<FlawCase> {};

TEST_P(FlawedModule, FailsItsCheckAndPassesTheOthers) {
    const FlawCase& c = GetParam();
    const CheckResult broken = run(c.failing, c.path);
    EXPECT_FALSE(broken.passed) << c.failing << ": " << broken.detail;
    EXPECT_NE(broken.detail.find(c.says), std::string::npos) << broken.detail;
    for (const char* check : c.passing) {
        const CheckResult kept = run(check, c.path);
        EXPECT_TRUE(kept.passed) << check << ": " << kept.detail;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Validator, FlawedModule,
    ::testing::Values(
        FlawCase{"wrong_version",
                 FLAWED_WRONG_VERSION,
                 "record",
                 "interface version 94, expected 95",
                 {}},
        FlawCase{"empty_name", FLAWED_EMPTY_NAME, "record", "class name is empty", {}},
        FlawCase{"slot_mismatch",
                 FLAWED_SLOT_MISMATCH,
                 "record",
                 "deleteMe slot is not the exported 'deleteMe'",
                 {}},
        FlawCase{"hook_left",
                 FLAWED_HOOK_LEFT,
                 "unload",
                 "1 hooks left after onUnload",
                 {"record", "singleton", "cvars", "hooks", "wrappers", "fault-sweep"}},
        FlawCase{"wrapper_leak",
                 FLAWED_WRAPPER_LEAK,
                 "wrappers",
                 "wrappers still alive",
                 {"record", "singleton", "cvars", "hooks", "unload"}},
        FlawCase{"wrapper_leak_cycles", FLAWED_WRAPPER_LEAK, "cycles", "wrappers alive after", {}},
        FlawCase{"swallow",
                 FLAWED_SWALLOW,
                 "fault-sweep",
                 "the exception was swallowed, but the contract lets it reach the host",
                 {"record", "singleton", "cvars", "hooks", "unload", "cycles", "wrappers"}},
        FlawCase{"seqvars_true",
                 FLAWED_SEQVARS_TRUE,
                 "wrappers",
                 "variable tables were asked for with outputs, GetAllSequenceVariables(true)",
                 {"record", "singleton", "cvars", "hooks", "unload", "cycles", "fault-sweep"}},
        FlawCase{"throw_on_load",
                 FLAWED_THROW_ON_LOAD,
                 "cvars",
                 "onLoad failed: an exception of no standard type",
                 {"record"}},
        FlawCase{"leak_per_load",
                 FLAWED_LEAK_PER_LOAD,
                 "cycles",
                 "grew more than 64 KiB",
                 {"record", "singleton", "cvars", "hooks", "unload", "wrappers", "fault-sweep"}},
        FlawCase{"deleteme_keeps",
                 FLAWED_DELETEME_KEEPS,
                 "singleton",
                 "deleteMe left the handle holding the object",
                 {"record"}},
        FlawCase{"hook_missing",
                 FLAWED_HOOK_MISSING,
                 "hooks",
                 "onLoad hooked [",
                 {"record", "singleton", "cvars"}},
        FlawCase{"cvar_default",
                 FLAWED_CVAR_DEFAULT,
                 "cvars",
                 "registration 1: ",
                 {"record", "singleton", "hooks", "unload"}},
        FlawCase{"throw_in_get_plugin",
                 FLAWED_THROW_IN_GET_PLUGIN,
                 "singleton",
                 "getPlugin failed: no plugin today",
                 {"record"}},
        FlawCase{"throw_in_delete_me",
                 FLAWED_THROW_IN_DELETE_ME,
                 "singleton",
                 "deleteMe failed: deleteMe refused",
                 {"record", "cvars"}},
        FlawCase{"throw_foreign_in_delete_me",
                 FLAWED_THROW_FOREIGN_IN_DELETE_ME,
                 "load-time",
                 "exception in deleteMe: an exception of no standard type",
                 {"record"}},
        FlawCase{"text_at_0x10",
                 FLAWED_TEXT_AT_0X10,
                 "record",
                 "the 'exports' record's source path is not a zero-terminated text of the module",
                 {}},
        FlawCase{"text_in_gap",
                 FLAWED_TEXT_IN_GAP,
                 "record",
                 "the 'exports' record's source path is not a zero-terminated text of the module",
                 {}}),
    [](const auto& info) { return std::string(info.param.flaw); });

TEST(Validator, ModuleWithoutFlawPassesEveryCheck) {
    for (const char* check :
         {"record", "singleton", "cvars", "hooks", "unload", "cycles", "wrappers", "fault-sweep"}) {
        const CheckResult r = run(check, FLAWED_NONE);
        EXPECT_TRUE(r.passed) << check << ": " << r.detail;
    }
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
    EXPECT_NE(loose.detail.find(" ms (limit 1e+09 ms)"), std::string::npos) << loose.detail;
    options.loadTimeLimitMs = 1e-6;
    EXPECT_FALSE(host::validate::runCheck(check, options).passed);
}

}  // namespace
