// Child processes on Linux. Each child runs under a supervisor of its own,
// a process that is the subreaper of everything the child starts: what
// leaves the child's process group or session is still below it. The
// supervisor ends them all when the child has ended, when this process
// asks, and when this process is gone, however it went.
#include "child_process.h"

#include "child_output.h"
#include "child_process_common.h"
#include "process_tree.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace host::validate {

namespace {

using Clock = std::chrono::steady_clock;

// Closes a file descriptor when it goes.
struct Fd {
    int fd = -1;
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

std::runtime_error systemError(const std::string& what, int error = errno) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

void makePipe(Fd& readEnd, Fd& writeEnd) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw systemError("cannot make a pipe");
    readEnd.fd = ends[0];
    writeEnd.fd = ends[1];
}

// The descriptors the supervisor keeps, at these numbers, and what the
// child gets of them.
enum SupervisorFd : int {
    kLifeline = 3,  // readable, or closed, once this process wants the end
    kReport,        // the supervisor's report of the end
    kNull,
    kChildOut,
    kChildErr,
    kChannelRequest,
    kChannelResult,
    kFirstFree,
};
// The channel's ends in the child.
constexpr int kChildRequest = 3;
constexpr int kChildResult = 4;

// What the supervisor reports when it is done.
struct Report {
    enum Kind : int { ended, killed, notStarted } kind = killed;
    int value = 0;  // the child's wait status, or the errno of its start
};

// From here to the end of the supervisor's part only async-signal-safe
// calls: the supervisor is forked from a process that may run threads.

void closeFrom(int first) {
    if (syscall(SYS_close_range, first, ~0U, 0) == 0) return;
    for (int fd = first; fd < 65536; ++fd) ::close(fd);
}

// Moves the descriptors to 3, 4, ... in order and closes every other one
// from 3 on.
bool placeDescriptors(const int (&fds)[kFirstFree - 3]) {
    constexpr int kAside = kFirstFree;
    int aside[kFirstFree - 3];
    for (int i = 0; i < kFirstFree - 3; ++i)
        if ((aside[i] = fcntl(fds[i], F_DUPFD_CLOEXEC, kAside)) < 0) return false;
    for (int i = 0; i < kFirstFree - 3; ++i)
        if (dup2(aside[i], 3 + i) != 3 + i) return false;
    closeFrom(kFirstFree);
    return true;
}

void writeAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

// "/proc/<pid>/task/<pid>/children" of a single-threaded process.
void childrenPath(pid_t pid, char (&path)[64]) {
    char digits[16];
    int n = 0;
    for (unsigned long v = static_cast<unsigned long>(pid); n == 0 || v > 0; v /= 10)
        digits[n++] = static_cast<char>('0' + v % 10);
    char* p = path;
    auto put = [&](const char* s) {
        while (*s) *p++ = *s++;
    };
    auto putPid = [&] {
        for (int i = n - 1; i >= 0; --i) *p++ = digits[i];
    };
    put("/proc/");
    putPid();
    put("/task/");
    putPid();
    put("/children");
    *p = '\0';
}

// Kills every process below this one until none is left, and reaps them;
// the child's wait status, when it is among them, goes to childStatus.
void killEverythingBelow(pid_t self, pid_t child, bool& childReaped, int& childStatus) {
    char path[64];
    childrenPath(self, path);
    for (;;) {
        const int list = ::open(path, O_RDONLY | O_CLOEXEC);
        if (list >= 0) {
            char text[4096];
            ssize_t got = 0;
            long pid = 0;
            bool inNumber = false;
            while ((got = ::read(list, text, sizeof text)) > 0) {
                for (ssize_t i = 0; i < got; ++i) {
                    if (text[i] >= '0' && text[i] <= '9') {
                        pid = pid * 10 + (text[i] - '0');
                        inNumber = true;
                    } else if (inNumber) {
                        ::kill(static_cast<pid_t>(pid), SIGKILL);
                        pid = 0;
                        inNumber = false;
                    }
                }
            }
            if (inNumber) ::kill(static_cast<pid_t>(pid), SIGKILL);
            ::close(list);
        }
        int status = 0;
        const pid_t reaped = waitpid(-1, &status, 0);
        if (reaped < 0 && errno == ECHILD) return;
        if (reaped == child && !childReaped) {
            childReaped = true;
            childStatus = status;
        }
    }
}

// The child between fork and exec.
[[noreturn]] void becomeChild(const char* file, char* const argv[], pid_t supervisor,
                              const sigset_t& mask, int startReport) {
    setpgid(0, 0);
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != supervisor) _exit(127);
    const bool placed = dup2(kNull, STDIN_FILENO) == STDIN_FILENO &&
                        dup2(kChildOut, STDOUT_FILENO) == STDOUT_FILENO &&
                        dup2(kChildErr, STDERR_FILENO) == STDERR_FILENO &&
                        dup2(kChannelRequest, kChildRequest) == kChildRequest &&
                        dup2(kChannelResult, kChildResult) == kChildResult;
    for (int fd = kChildResult + 1; fd < kFirstFree; ++fd) ::close(fd);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    if (placed) execve(file, argv, environ);
    const int error = errno;
    writeAll(startReport, &error, sizeof error);
    _exit(127);
}

// The supervisor: starts the child, waits for its end or for this
// process's word, then ends everything below it and reports. Only SIGKILL
// ends it before.
[[noreturn]] void becomeSupervisor(const char* file, char* const argv[],
                                   const int (&fds)[kFirstFree - 3]) {
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    Report report;
    if (!placeDescriptors(fds) || prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        report = {Report::notStarted, errno};
        writeAll(kReport, &report, sizeof report);
        _exit(0);
    }
    const pid_t self = getpid();
    int start[2];
    if (pipe2(start, O_CLOEXEC) != 0) {
        report = {Report::notStarted, errno};
        writeAll(kReport, &report, sizeof report);
        _exit(0);
    }
    const pid_t child = fork();
    if (child == 0) becomeChild(file, argv, self, before, start[1]);
    const int forkError = errno;
    ::close(start[1]);
    for (int fd = kNull; fd < kFirstFree; ++fd) ::close(fd);
    bool childReaped = false;
    int status = 0;
    int startError = 0;
    ssize_t got = 0;
    if (child < 0) {
        report = {Report::notStarted, forkError};
    } else {
        while ((got = ::read(start[0], &startError, sizeof startError)) < 0 && errno == EINTR) {
        }
        if (got > 0) report = {Report::notStarted, startError};
    }
    ::close(start[0]);
    if (child > 0 && got <= 0) {
        const int childFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
        for (;;) {
            if (waitpid(child, &status, WNOHANG) == child) {
                childReaped = true;
                report = {Report::ended, status};
                break;
            }
            pollfd fds[2] = {{kLifeline, POLLIN, 0}, {childFd, POLLIN, 0}};
            // Without a descriptor of the child, short ticks instead.
            const int ready = ::poll(fds, childFd >= 0 ? 2 : 1, childFd >= 0 ? -1 : 10);
            if (ready > 0 && fds[0].revents != 0) break;
        }
    }
    killEverythingBelow(self, child, childReaped, status);
    if (report.kind == Report::killed && childReaped) report.value = status;
    writeAll(kReport, &report, sizeof report);
    _exit(0);
}

// Reads what is there; false once the pipe is closed.
bool drain(int fd, std::string& into) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            appendKeepingTail(into, buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return false;
        } else if (errno != EINTR) {
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
    }
}

std::string describe(int status) {
    if (WIFEXITED(status)) return exitStatusEnding(static_cast<unsigned long>(WEXITSTATUS(status)));
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    }
    return "status " + std::to_string(status);
}

// A started supervisor: asked to end everything when it goes, and reaped.
class Supervisor {
public:
    Supervisor(pid_t pid, Fd& lifeline) : pid_(pid), lifeline_(lifeline) {}
    Supervisor(const Supervisor&) = delete;
    Supervisor& operator=(const Supervisor&) = delete;
    ~Supervisor() {
        lifeline_.reset();
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_t pid() const { return pid_; }
    // Tells it to end everything below it now.
    void end() { lifeline_.reset(); }

private:
    pid_t pid_;
    Fd& lifeline_;
};

int pollMilliseconds(std::optional<Clock::time_point> deadline, bool watchingMemory) {
    int ms = -1;
    if (deadline) {
        const double left =
            std::chrono::duration<double, std::milli>(*deadline - Clock::now()).count();
        ms = static_cast<int>(std::clamp(std::ceil(left), 0.0, double{INT_MAX}));
    }
    if (watchingMemory) {
        const int tick = static_cast<int>(kMemoryTick.count());
        ms = ms < 0 ? tick : std::min(ms, tick);
    }
    return ms;
}

}  // namespace

std::filesystem::path selfPath() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

ChildResult runChild(const ChildStart& start, const ChildLimits& limits) {
    const std::optional<Clock::time_point> deadline = deadlineAfter(limits.timeoutSeconds);
    const std::string file = start.program.string();
    std::vector<std::string> args = {file};
    for (std::string& a : argumentsWithChannel(
             start, std::to_string(kChildRequest) + "," + std::to_string(kChildResult)))
        args.push_back(std::move(a));
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    Fd outRead, outWrite, errRead, errWrite, requestRead, requestWrite, resultRead, resultWrite,
        lifeline, lifelineWrite, reportRead, reportWrite, null;
    makePipe(outRead, outWrite);
    makePipe(errRead, errWrite);
    makePipe(requestRead, requestWrite);
    makePipe(resultRead, resultWrite);
    makePipe(lifeline, lifelineWrite);
    makePipe(reportRead, reportWrite);
    null.fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null.fd < 0) throw systemError("cannot open /dev/null");
    requireRequestFits(start, PIPE_BUF);
    if (::write(requestWrite.fd, start.request.data(), start.request.size()) !=
        static_cast<ssize_t>(start.request.size()))
        throw systemError("cannot write the request of " + file);
    requestWrite.reset();

    const int fds[kFirstFree - 3] = {lifeline.fd, reportWrite.fd, null.fd,       outWrite.fd,
                                     errWrite.fd, requestRead.fd, resultWrite.fd};
    const pid_t pid = fork();
    if (pid < 0) throw systemError("cannot start the supervisor of " + file);
    if (pid == 0) becomeSupervisor(file.c_str(), argv.data(), fds);
    Supervisor supervisor(pid, lifelineWrite);
    for (Fd* fd :
         {&lifeline, &reportWrite, &null, &outWrite, &errWrite, &requestRead, &resultWrite})
        fd->reset();

    ChildResult out;
    Fd* streams[] = {&outRead, &errRead, &resultRead, &reportRead};
    std::string* into[] = {&out.output, &out.errors, &out.told};
    for (Fd* fd : streams) fcntl(fd->fd, F_SETFL, fcntl(fd->fd, F_GETFL) | O_NONBLOCK);
    std::string reportBytes;
    bool open[4] = {true, true, true, true};
    bool ending = false;
    while (open[3]) {
        pollfd polled[4];
        for (int i = 0; i < 4; ++i) polled[i] = {open[i] ? streams[i]->fd : -1, POLLIN, 0};
        const bool watching = limits.memoryBytes > 0 && !ending;
        ::poll(polled, 4, ending ? -1 : pollMilliseconds(deadline, watching));
        for (int i = 0; i < 3; ++i)
            if (open[i]) open[i] = drain(streams[i]->fd, *into[i]);
        open[3] = drain(reportRead.fd, reportBytes);
        if (ending || !open[3]) continue;
        if (deadline && Clock::now() >= *deadline) {
            out.timedOut = true;
        } else if (watching && residentBytesBelow(supervisor.pid()) > limits.memoryBytes) {
            out.overMemory = true;
        }
        if (out.timedOut || out.overMemory) {
            ending = true;
            supervisor.end();
        }
    }
    // Everything below the supervisor has ended: what they wrote is there.
    for (int i = 0; i < 3; ++i)
        if (open[i]) drain(streams[i]->fd, *into[i]);

    Report report;
    if (reportBytes.size() != sizeof report)
        throw std::runtime_error("the supervisor of " + file + " ended without its report");
    std::memcpy(&report, reportBytes.data(), sizeof report);
    if (report.kind == Report::notStarted) throw systemError("cannot start " + file, report.value);
    if (out.timedOut || out.overMemory) {
        endByLimit(out, limits);
    } else {
        out.exitedNormally = WIFEXITED(report.value);
        out.exitCode = out.exitedNormally ? WEXITSTATUS(report.value) : 0;
        out.ending = describe(report.value);
    }
    return out;
}

}  // namespace host::validate
