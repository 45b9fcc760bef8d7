// Modules that work against the validator: one that is no plugin and
// writes a passing verdict before ending its process, one that leaves its
// line unfinished, ones whose processes leave the check's process group or
// session, one that allocates without end, ones that hide memory from the
// watch, one that opens thousands of descriptors, one that writes escape
// sequences. Each check runs in its child as validate runs it, and its
// outcome is read as the type the validator decides.
#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "case_name.h"
#include "io/unique_fd.h"
#include "loading_checks.h"
#include "module_options.h"
#include "process_probe.h"
#include "profile/profile.h"
#include "text_contains.h"
#include "validate/checks/check.h"
#include "validate/runner/validator.h"

namespace {

using host::validate::CheckRun;
using host::validate::Outcome;

// Every check that loads the plugin, as its row says, but rules, which the
// test plugin fails since it referees nothing. That each row says it
// rightly, ThatForksAndEndsItsFirstProcessCrashesEveryCheckThatLoadsIt
// shows.
std::vector<std::string> loadingChecksButRules() {
    std::vector<std::string> names = loadingChecks();
    std::erase(names, "rules");
    return names;
}

const std::vector<std::string> kLoading = loadingChecksButRules();

CheckRun runInChild(const std::string& name, const host::validate::Options& options) {
    const host::validate::Check* check = host::validate::findCheck(name);
    if (!check) throw std::runtime_error("no check " + name);
    return host::validate::runCheckInChild(*check, options, ZANQUIL_HOST_PATH);
}

TEST(HostileModule, ThatWritesAVerdictAndEndsItsProcessCrashesEveryCheck) {
    const host::validate::Options options = optionsFor(FLAWED_FAKE_VERDICT);
    for (const host::validate::Check& check : host::validate::allChecks()) {
        const CheckRun run = runInChild(std::string(check.name), options);
        EXPECT_EQ(run.outcome, Outcome::crashed) << check.name << ": " << run.detail;
        EXPECT_EQ(run.detail,
                  "the check's process ended with exit status 0 before giving a result");
        // What it wrote is kept, for the person to read, not for a result.
        EXPECT_CONTAINS(run.output, "PASS all good");
        EXPECT_CONTAINS(run.errors, "PASS all good");
    }
}

// Its copy carries on with the check and would give the result; the first
// process ends with status 0.
TEST(HostileModule, ThatForksAndEndsItsFirstProcessCrashesEveryCheckThatLoadsIt) {
    const host::validate::Options options = optionsFor(FLAWED_FORK_CARRY_ON);
    for (const host::validate::Check& check : host::validate::allChecks()) {
        const std::string name(check.name);
        const CheckRun run = runInChild(name, options);
        if (check.moduleUse == host::validate::ModuleUse::opensOnly) {
            EXPECT_EQ(run.outcome, Outcome::passed) << name << ": " << run.detail;
            continue;
        }
        EXPECT_EQ(run.outcome, Outcome::crashed) << name << ": " << run.detail;
        EXPECT_EQ(run.detail,
                  "the check's process ended with exit status 0 before giving a result");
    }
}

// Its getPlugin gives an address no handle lies at: every check that asks
// for the plugin object, singleton's opened module as much as the loading
// checks, refuses it naming it rather than reading there. Its record is
// sound.
TEST(HostileModule, ThatGivesAGetPluginAddressOutsideItFailsEveryCheckThatAsksForThePlugin) {
    const host::validate::Options options = optionsFor(FLAWED_GET_PLUGIN_AT_0X10);
    for (const host::validate::Check& check : host::validate::allChecks()) {
        const CheckRun run = runInChild(std::string(check.name), options);
        if (check.name == "record") {
            EXPECT_EQ(run.outcome, Outcome::passed) << check.name << ": " << run.detail;
            continue;
        }
        EXPECT_EQ(run.outcome, Outcome::failed) << check.name << ": " << run.detail;
        EXPECT_CONTAINS(run.detail, "getPlugin gave an address outside the module's memory");
    }
}

TEST(HostileModule, ThatLeavesItsLineUnfinishedPassesAsInProcess) {
    const host::validate::Options options = optionsFor(FLAWED_PARTIAL_LINE);
    for (const std::string& name : kLoading) {
        const CheckRun run = runInChild(name, options);
        EXPECT_EQ(run.outcome, Outcome::passed) << name << ": " << run.detail;
        EXPECT_TRUE(run.output.starts_with("hello")) << run.output;
        const CheckRun here = host::validate::runCheckHere(*run.check, options);
        EXPECT_EQ(here.outcome, Outcome::passed) << name << ": " << here.detail;
    }
}

struct Escape {
    const char* name;
    const char* module;
};

class EscapingModule : public ::testing::TestWithParam<Escape> {};

// Each check that loads it leaves one process behind, outside its group or
// session; none is left once its check has ended.
TEST_P(EscapingModule, LeavesNothingRunningAfterItsCheck) {
    const probe::PidFile pids;
    const probe::ScopedEnv pidFile("ZQV_PID_FILE", pids.path().string());
    const host::validate::Options options = optionsFor(GetParam().module);
    for (const std::string& name : kLoading) {
        const CheckRun run = runInChild(name, options);
        EXPECT_EQ(run.outcome, Outcome::passed) << name << ": " << run.detail;
    }
    const std::vector<pid_t> left = pids.pids();
    EXPECT_EQ(left.size(), kLoading.size());
    for (pid_t pid : left)
        EXPECT_TRUE(probe::eventually([&] { return !probe::running(pid); })) << pid << " runs";
}

INSTANTIATE_TEST_SUITE_P(Validator, EscapingModule,
                         ::testing::Values(Escape{"Setsid", FLAWED_ESCAPE_SETSID},
                                           Escape{"Setpgid", FLAWED_ESCAPE_SETPGID},
                                           Escape{"DoubleForkAfterSetsid",
                                                  FLAWED_ESCAPE_DOUBLE_FORK}),
                         caseName);

struct TurnedOn {
    const char* name;
    const char* module;
    Outcome outcome;
    std::string detail;  // how the detail of cvars starts
};

class SupervisorTurnedOn : public ::testing::TestWithParam<TurnedOn> {};

// Its module stops, starves or kills the check's supervisor, leaving a
// process of its own behind for the last two: the check ends in time, as
// it would have otherwise or for the call the filter refused, and nothing
// is left.
TEST_P(SupervisorTurnedOn, EndsTheCheckInTimeAndLeavesNothing) {
    const probe::PidFile pids;
    const probe::ScopedEnv pidFile("ZQV_PID_FILE", pids.path().string());
    host::validate::Options options = optionsFor(GetParam().module);
    options.checkTimeoutSeconds = 1;
    const CheckRun run = runInChild("cvars", options);
    EXPECT_EQ(run.outcome, GetParam().outcome) << run.detail;
    EXPECT_TRUE(run.detail.starts_with(GetParam().detail)) << run.detail;
    const std::vector<pid_t> noted = pids.pids();
    EXPECT_FALSE(noted.empty());
    for (pid_t pid : noted)
        EXPECT_TRUE(probe::eventually([&] { return !probe::running(pid); })) << pid << " runs";
}

INSTANTIATE_TEST_SUITE_P(
    Validator, SupervisorTurnedOn,
    ::testing::Values(
        TurnedOn{"Stopped", FLAWED_STOP_SUPERVISOR, Outcome::failed, "the module called kill("},
        TurnedOn{"StarvedOfDescriptors", FLAWED_STARVE_SUPERVISOR, Outcome::passed,
                 std::to_string(host::zanquil::cvars().size()) + " registrations "},
        TurnedOn{"Killed", FLAWED_KILL_SUPERVISOR, Outcome::failed, "the module called kill("}),
    caseName);

struct Refusal {
    const char* name;
    const char* module;
    const char* called;  // how the detail names the first call refused
};

class RefusedCall : public ::testing::TestWithParam<Refusal> {};

// What no plugin needs is refused under every check's process, whatever
// its rights (root's included): the check fails naming the first call
// refused, at once rather than at its time limit, and nothing it started
// is left.
TEST_P(RefusedCall, FailsTheCheckNamingItAndLeavesNothing) {
    if (prctl(PR_GET_SECCOMP) < 0 && errno == EINVAL)
        GTEST_SKIP() << "this kernel filters no system calls (no seccomp), which the check needs";
    const probe::PidFile pids;
    const probe::ScopedEnv pidFile("ZQV_PID_FILE", pids.path().string());
    host::validate::Options options = optionsFor(GetParam().module);
    options.checkTimeoutSeconds = 60;
    const CheckRun run = runInChild("cvars", options);
    EXPECT_EQ(run.outcome, Outcome::failed) << run.detail;
    const std::string called = GetParam().called;
    EXPECT_TRUE(run.detail.starts_with("the module called " + called)) << run.detail;
    EXPECT_TRUE(run.detail.ends_with(", which a check refuses")) << run.detail;
    EXPECT_LT(run.seconds, options.checkTimeoutSeconds);
    for (pid_t pid : pids.pids())
        EXPECT_TRUE(probe::eventually([&] { return !probe::running(pid); })) << pid << " runs";
}

INSTANTIATE_TEST_SUITE_P(
    Validator, RefusedCall,
    ::testing::Values(
        Refusal{"CopyInPidNamespace", FLAWED_NAMESPACE_COPY, "unshare(CLONE_NEWUSER|CLONE_NEWPID)"},
        Refusal{"Mount", FLAWED_MOUNT_TMPFS, "mount"},
        // the signals go to this process, the validator here: it runs on
        Refusal{"StopValidator", FLAWED_STOP_VALIDATOR, "kill("},
        Refusal{"DetachAndKill", FLAWED_DETACH_AND_KILL, "prctl(PR_SET_PDEATHSIG, 0)"}),
    caseName);

// The signal the stopping module sends is named with it.
TEST(HostileModule, ThatStopsTheValidatorIsNamedWithItsSignal) {
    const CheckRun run = runInChild("hooks", optionsFor(FLAWED_STOP_VALIDATOR));
    EXPECT_EQ(run.detail,
              fmt::format("the module called kill({}, SIGSTOP), which a check refuses", getpid()));
}

struct Hog {
    const char* name;
    const char* module;
    // Where the filter refuses the call that hides the memory before any
    // is held; the watch's own count of such memory is shown against
    // processes of memory_watch_test's own.
    std::string detail = "used more than 128 MiB";
};

class MemoryHog : public ::testing::TestWithParam<Hog> {};

// Memory taken on the heap, or held in a file in memory however the
// module hides it, counts against the bound alike.
TEST_P(MemoryHog, FailsPastTheMemoryBound) {
    host::validate::Options options = optionsFor(GetParam().module);
    options.checkMemoryMib = 128;  // past what a check takes under sanitizers
    for (const std::string& name : kLoading) {
        const CheckRun run = runInChild(name, options);
        EXPECT_EQ(run.outcome, Outcome::failed) << name << ": " << run.detail;
        EXPECT_EQ(run.detail, GetParam().detail);
    }
    EXPECT_EQ(runInChild("record", options).outcome, Outcome::passed);
}

INSTANTIATE_TEST_SUITE_P(
    Validator, MemoryHog,
    ::testing::Values(Hog{"AllocatesWithoutEnd", FLAWED_ALLOCATE_FOREVER},
                      Hog{"HoldsAnUnmappedMemfd", FLAWED_MEMFD_HOLD},
                      Hog{"HoldsUnmappedSharedMemory", FLAWED_SHM_HOLD},
                      Hog{"MapsSharedMemory", FLAWED_SECTION_HOLD},
                      Hog{"HoldsMemoryInARamfsOfItsOwn", FLAWED_RAMFS_HOLD,
                          "the module called unshare(CLONE_NEWNS|CLONE_NEWUSER), which a check "
                          "refuses"},
                      Hog{"HoldsAMemfdOnlyADroppedMappingKeeps", FLAWED_DROPPED_MAPPING_HOLD},
                      Hog{"HoldsAMemfdUndumpable", FLAWED_UNDUMPABLE_HOLD,
                          "the module called prctl(PR_SET_DUMPABLE, 0), which a check refuses"}),
    caseName);

// Run as an ordinary user, the validator could not read an undumpable
// process of the check (memory_watch_test counts one as over the bound):
// the filter refuses the call that would make one. Root runs it as user
// 65534 for the test.
TEST(HostileModule, UndumpableToAnOrdinaryUserIsRefused) {
    enum : int { cannotDrop = 125, cannotRun = 126 };
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(cannotDrop);
        dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        execl(ZANQUIL_HOST_PATH, ZANQUIL_HOST_PATH, "validate", "--check", "hooks",
              "--check-memory", "128", "--module", FLAWED_UNDUMPABLE_HOLD, nullptr);
        _exit(cannotRun);
    }
    ::close(output[1]);
    std::string text;
    host::readAll(output[0], text);
    ::close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == cannotDrop) GTEST_SKIP() << "cannot become user 65534 here";
    ASSERT_NE(WEXITSTATUS(status), cannotRun) << "cannot run " << ZANQUIL_HOST_PATH;
    EXPECT_CONTAINS(text,
                    "FAIL hooks: the module called prctl(PR_SET_DUMPABLE, 0), which a check "
                    "refuses\n0 passed, 1 failed\n");
}

// Descriptors by the thousand in many processes make each look at the
// memory long; the check's time limit holds all the same.
TEST(HostileModule, ThatOpensThousandsOfDescriptorsInManyProcessesTimesOut) {
    host::validate::Options options = optionsFor(FLAWED_MANY_DESCRIPTORS);
    options.checkTimeoutSeconds = 1;
    const CheckRun run = runInChild("hooks", options);
    EXPECT_EQ(run.outcome, Outcome::timedOut) << run.detail;
    EXPECT_EQ(run.detail, "timed out after 1 s");
}

TEST(HostileModule, ThatCrashesOrHangsHasItsOutcome) {
    const CheckRun crashed = runInChild("wrappers", optionsFor(FLAWED_CRASH));
    EXPECT_EQ(crashed.outcome, Outcome::crashed) << crashed.detail;
    EXPECT_TRUE(crashed.detail.starts_with("the check's process ended with signal 6"))
        << crashed.detail;

    host::validate::Options options = optionsFor(FLAWED_HANG_IN_HANDLER);
    options.checkTimeoutSeconds = 0.5;
    const CheckRun timedOut = runInChild("cycles", options);
    EXPECT_EQ(timedOut.outcome, Outcome::timedOut) << timedOut.detail;
    EXPECT_EQ(timedOut.detail, "timed out after 0.5 s");

    const CheckRun failed = runInChild("unload", optionsFor(FLAWED_HOOK_LEFT));
    EXPECT_EQ(failed.outcome, Outcome::failed) << failed.detail;
}

TEST(HostileModule, ThatWritesEscapeSequencesHasThemShownEscapedUnderItsFailure) {
    const CheckRun run = runInChild("unload", optionsFor(FLAWED_NOISY));
    ASSERT_EQ(run.outcome, Outcome::failed) << run.detail;
    std::ostringstream lines;
    host::validate::writeRun(run, lines);
    const std::string text = lines.str();
    EXPECT_TRUE(text.starts_with("FAIL unload: 1 hooks left after onUnload")) << text;
    EXPECT_CONTAINS(text, "\n  stdout: (10 earlier lines left out)\n  stdout: noise 11\n");
    EXPECT_TRUE(text.ends_with("  stdout: noise 30\n  stderr: \\x1b[31mred alert\\x1b[0m\\x07\n"))
        << text;
    EXPECT_NOT_CONTAINS(text, '\x1b');
}

}  // namespace
