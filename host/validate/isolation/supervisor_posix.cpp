// The forked supervisor's part. Everything here makes only
// async-signal-safe calls: the supervisor is forked from a process that may
// run threads, whose locks a fork may copy held. It writes with a loop of
// its own rather than host::writeAll, so that every call made after the
// fork can be read in this file and signal_safe_posix.h.
#include "validate/isolation/supervisor_posix.h"

#include "validate/isolation/memory_watch_posix.h"
#include "validate/isolation/signal_safe_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

extern char** environ;

namespace host::validate {

namespace {

constexpr int kNotGiven = -1;

// Where the child gets a descriptor given; none of the supervisor's own.
constexpr int childFd(int given) {
    switch (given) {
        case Given::null: return STDIN_FILENO;
        case Given::out: return STDOUT_FILENO;
        case Given::err: return STDERR_FILENO;
        case Given::request: return kChildRequest;
        case Given::result: return kChildResult;
        default: return kNotGiven;
    }
}

constexpr bool isChildFd(int fd) {
    for (int i = 0; i < Given::count; ++i)
        if (childFd(i) == fd) return true;
    return false;
}

// Placing the child's descriptors in order overwrites none still to be
// placed.
constexpr bool placedInOrder() {
    for (int i = 0; i < Given::count; ++i)
        for (int later = i + 1; later < Given::count; ++later)
            if (childFd(i) == supervisorFd(later) && childFd(later) != kNotGiven) return false;
    return true;
}
static_assert(placedInOrder());

void closeFrom(int first) {
    if (syscall(SYS_close_range, first, ~0U, 0) == 0) return;
    for (int fd = first; fd < 65536; ++fd) ::close(fd);
}

// Moves the descriptors to 3, 4, ... in order and closes every other one
// from 3 on.
bool placeDescriptors(const GivenFds& fds) {
    constexpr int kAside = kFirstFree;
    GivenFds aside{};
    for (int i = 0; i < Given::count; ++i)
        if ((aside[i] = fcntl(fds[i], F_DUPFD_CLOEXEC, kAside)) < 0) return false;
    for (int i = 0; i < Given::count; ++i)
        if (dup2(aside[i], supervisorFd(i)) != supervisorFd(i)) return false;
    closeFrom(kFirstFree);
    return true;
}

void writeBytes(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

// How the child's wait went.
struct Reaped {
    bool done = false;
    int status = 0;  // its wait status, once done
};

// Kills every process below this one until none is left, and reaps them;
// the child's wait status, when it is among them, goes to reaped.
// `opened` is the list of this process's children, opened before the child
// started so that a child that takes the supervisor's descriptors away
// cannot keep it from reading the list; it is read again from its start.
void killEverythingBelow(pid_t self, int opened, pid_t child, Reaped& reaped) {
    char path[64];
    childrenPath(self, path);
    for (;;) {
        const int list = opened >= 0 && ::lseek(opened, 0, SEEK_SET) == 0
                             ? opened
                             : ::open(path, O_RDONLY | O_CLOEXEC);
        if (list >= 0) {
            killListed(list);
            if (list != opened) ::close(list);
        }
        int status = 0;
        const pid_t gone = waitpid(-1, &status, 0);
        if (gone < 0 && errno == ECHILD) return;
        if (gone == child && !reaped.done) reaped = {true, status};
    }
}

[[noreturn]] void reportAndExit(const Report& report) {
    writeBytes(supervisorFd(Given::report), &report, sizeof report);
    _exit(0);
}

// The child between fork and exec.
[[noreturn]] void becomeChild(const char* file, char* const argv[], pid_t supervisor,
                              const sigset_t& mask, int startReport) {
    setpgid(0, 0);
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != supervisor) _exit(127);
    limitDescriptors();
    bool placed = true;
    for (int i = 0; i < Given::count; ++i)
        if (childFd(i) != kNotGiven)
            placed = placed && dup2(supervisorFd(i), childFd(i)) == childFd(i);
    for (int i = 0; i < Given::count; ++i)
        if (!isChildFd(supervisorFd(i))) ::close(supervisorFd(i));
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    if (placed) execve(file, argv, environ);
    const int error = errno;
    writeBytes(startReport, &error, sizeof error);
    _exit(127);
}

// Starts the child with the signal mask the supervisor had and leaves the
// child's descriptors to it; its pid. One that did not start, or could not
// run the program, leaves the report of why.
pid_t startChild(const char* file, char* const argv[], pid_t self, const sigset_t& mask,
                 Report& report) {
    int start[2];
    if (pipe2(start, O_CLOEXEC) != 0) reportAndExit({Report::notStarted, errno});
    const pid_t child = fork();
    if (child == 0) becomeChild(file, argv, self, mask, start[1]);
    const int forkError = errno;
    ::close(start[1]);
    for (int i = 0; i < Given::count; ++i)
        if (childFd(i) != kNotGiven) ::close(supervisorFd(i));
    if (child < 0) {
        report = {Report::notStarted, forkError};
    } else {
        int startError = 0;
        ssize_t got = 0;
        while ((got = ::read(start[0], &startError, sizeof startError)) < 0 && errno == EINTR) {
        }
        if (got > 0) report = {Report::notStarted, startError};
    }
    ::close(start[0]);
    return child;
}

// Waits for the child's end, reaping it into reaped and report, or for this
// process's word on the lifeline.
void awaitEndOrWord(pid_t child, Reaped& reaped, Report& report) {
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    for (;;) {
        if (waitpid(child, &reaped.status, WNOHANG) == child) {
            reaped.done = true;
            report = {Report::ended, reaped.status};
            return;
        }
        pollfd fds[2] = {{supervisorFd(Given::lifeline), POLLIN, 0}, {pidFd, POLLIN, 0}};
        // Without a descriptor of the child, short ticks instead.
        const int ready = ::poll(fds, pidFd >= 0 ? 2 : 1, pidFd >= 0 ? -1 : 10);
        if (ready > 0 && fds[0].revents != 0) return;
    }
}

}  // namespace

// The supervisor: starts the child, waits for its end or for this
// process's word, then ends everything below it and reports.
[[noreturn]] void becomeSupervisor(const char* file, char* const argv[], const GivenFds& fds) {
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    // Stopped by the module, it is woken when this process's thread goes,
    // however it went, to find the lifeline closed and end everything.
    if (!placeDescriptors(fds) || prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 ||
        prctl(PR_SET_PDEATHSIG, SIGCONT) != 0)
        reportAndExit({Report::notStarted, errno});
    const pid_t self = getpid();
    char childrenList[64];
    childrenPath(self, childrenList);
    const int children = ::open(childrenList, O_RDONLY | O_CLOEXEC);
    Report report;
    const pid_t child = startChild(file, argv, self, before, report);
    Reaped reaped;
    if (report.kind != Report::notStarted) awaitEndOrWord(child, reaped, report);
    killEverythingBelow(self, children, child, reaped);
    if (report.kind == Report::killed && reaped.done) report.value = reaped.status;
    report.child = child;
    reportAndExit(report);
}

}  // namespace host::validate
