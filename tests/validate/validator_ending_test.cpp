// The validator ended while a check hangs, by a signal or killed outright:
// the check's process and what it started go with it at once.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "process_probe.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// zanquil-host started aside with its output thrown away and the ending
// signals at their defaults, as from a terminal, even where this test runs
// with them ignored; killed and reaped when it goes if a test left it
// running. Its standard error goes too: a supervisor a module stopped just
// as the validator ended would hold the test runner's pipe for ever.
class Started {
public:
    explicit Started(std::vector<std::string> args) {
        args.insert(args.begin(), ZANQUIL_HOST_PATH);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        for (const int stream : {STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addopen(&actions, stream, "/dev/null", O_WRONLY, 0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        for (int s : {SIGHUP, SIGINT, SIGTERM}) sigaddset(&defaults, s);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        error_ = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (error_) pid_ = 0;
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    ~Started() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

    int error() const { return error_; }
    pid_t pid() const { return pid_; }

    // Its wait status once it has ended, if it does within the bound.
    std::optional<int> endWithin(std::chrono::milliseconds bound) {
        int status = 0;
        if (!probe::eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, bound))
            return std::nullopt;
        pid_ = 0;
        return status;
    }

private:
    pid_t pid_ = 0;
    int error_ = 0;
};

// The processes the validator started, its checks' supervisors, each
// stopped as a module once could stop it: the validator's ending must not
// wait on them.
void stopChildrenOf(pid_t validator) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(validator) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error))
        for (pid_t child : probe::pidsIn(std::ifstream(task.path() / "children")))
            ::kill(child, SIGSTOP);
}

struct Ending {
    const char* name;
    int signal;
    // Whether the checks' supervisors are stopped before the signal comes.
    bool supervisorsStopped = false;
};

class EndedValidator : public ::testing::TestWithParam<Ending> {};

TEST_P(EndedValidator, TakesTheCheckProcessAndWhatItStartedAlong) {
    const int signal = GetParam().signal;
    const probe::PidFile pids;
    const probe::ScopedEnv pidFile("ZQV_PID_FILE", pids.path().string());
    Started validator({"validate", "--check-timeout", "60", "--module", FLAWED_HANG_ON_LOAD});
    ASSERT_EQ(validator.error(), 0);
    // Every check that loads the module hangs in onLoad after starting its
    // grandchild; side by side, several may have by now.
    ASSERT_TRUE(probe::eventually([&] { return pids.pids().size() >= 2; }, 10s));
    const std::vector<pid_t> started = pids.pids();
    if (GetParam().supervisorsStopped) stopChildrenOf(validator.pid());

    ASSERT_EQ(::kill(validator.pid(), signal), 0);
    const std::optional<int> status = validator.endWithin(5s);
    ASSERT_TRUE(status) << "the validator still runs";
    // The signal itself ended it, not an exit of its own.
    EXPECT_TRUE(WIFSIGNALED(*status)) << *status;
    EXPECT_EQ(WTERMSIG(*status), signal);
    for (pid_t pid : started)
        EXPECT_TRUE(probe::eventually([&] { return !probe::running(pid); })) << pid << " runs";
}

INSTANTIATE_TEST_SUITE_P(
    Validator, EndedValidator,
    ::testing::Values(Ending{"Terminated", SIGTERM}, Ending{"Interrupted", SIGINT},
                      Ending{"HungUp", SIGHUP},
                      // killed outright: nothing of it runs on
                      Ending{"Killed", SIGKILL},
                      // a signal it may handle: it ends the checks'
                      // processes, whose supervisors are stopped
                      Ending{"TerminatedWithSupervisorsStopped", SIGTERM, true},
                      Ending{"InterruptedWithSupervisorsStopped", SIGINT, true}),
    caseName);

}  // namespace
