// The system-call filter in a process of the test's own: what the C
// library does for a plugin (threads, fork, posix_spawn, raise) still
// works under it, what it refuses fails with EPERM, and each refusal
// leaves its record.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "io/unique_fd.h"
#include "text_contains.h"
#include "validate/isolation/syscall_filter.h"

extern char** environ;

namespace {

// What a filtered process found, one bit a finding.
enum Found : int {
    threadRan = 1,
    forked = 2,
    spawned = 4,
    raised = 8,
    unshareRefused = 16,
    signalRefused = 32,
    deathSignalRefused = 64,
    clone3Absent = 128,
    everything = 255,
};

volatile sig_atomic_t caught = 0;

// In the filtered process: every finding that holds.
int findings() {
    int found = 0;
    int ran = 0;
    std::thread([&] { ran = 1; }).join();
    if (ran) found |= threadRan;
    const pid_t child = fork();
    if (child == 0) _exit(7);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WEXITSTATUS(status) == 7)
        found |= forked;
    pid_t spawnedPid = 0;
    char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
    if (posix_spawn(&spawnedPid, "/bin/true", nullptr, nullptr, argv, environ) == 0 &&
        waitpid(spawnedPid, &status, 0) == spawnedPid && WIFEXITED(status) &&
        WEXITSTATUS(status) == 0)
        found |= spawned;
    signal(SIGUSR1, [](int) { caught = 1; });
    if (raise(SIGUSR1) == 0 && caught) found |= raised;
    // Each harmless were it let through: a namespace of this process's
    // own, signal 0 to the test, no death signal for this process.
    if (unshare(CLONE_NEWUTS) != 0 && errno == EPERM) found |= unshareRefused;
    if (kill(getppid(), 0) != 0 && errno == EPERM) found |= signalRefused;
    if (prctl(PR_SET_PDEATHSIG, 0) != 0 && errno == EPERM) found |= deathSignalRefused;
    if (syscall(SYS_clone3, nullptr, 0) != 0 && errno == ENOSYS) found |= clone3Absent;
    return found;
}

TEST(SystemCallFilter, KeepsWhatPluginsUseAndRefusesTheRestWithARecord) {
    if (prctl(PR_GET_SECCOMP) < 0 && errno == EINVAL)
        GTEST_SKIP() << "this kernel filters no system calls (no seccomp)";
    int record[2];
    ASSERT_EQ(pipe2(record, O_CLOEXEC), 0);
    const pid_t filtered = fork();
    ASSERT_GE(filtered, 0);
    if (filtered == 0) {
        ::close(record[0]);
        try {
            host::validate::filterSystemCalls(record[1]);
        } catch (...) {
            std::abort();  // not installed
        }
        _exit(findings());
    }
    ::close(record[1]);
    std::string records;
    host::readAll(record[0], records);
    ::close(record[0]);
    int status = 0;
    ASSERT_EQ(waitpid(filtered, &status, 0), filtered);
    ASSERT_TRUE(WIFEXITED(status)) << "the filter was not installed, or broke: " << status;
    const int found = WEXITSTATUS(status);
    EXPECT_EQ(found, everything) << "findings " << found << "; records:\n" << records;
    EXPECT_EQ(host::validate::refusedCall(records), "unshare(CLONE_NEWUTS)");
    EXPECT_CONTAINS(records, "kill(" + std::to_string(getpid()) + ", 0)\n");
    EXPECT_CONTAINS(records, "prctl(PR_SET_PDEATHSIG, 0)\n");
    // clone3 is absent, not refused: the C library asks it first for
    // every thread and process, and falls back.
    EXPECT_NOT_CONTAINS(records, "clone3");
}

}  // namespace
