// Child processes on Linux. Each child leads a process group of its own
// and dies with its parent (a parent-death signal); a watchdog process in
// the group kills the rest of it when this process is gone, since the
// children the module starts have no such signal.
#include "child_process.h"

#include "child_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <optional>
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

int reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A started child, the group it leads and the group's watchdog. When it
// goes, everything in the group is killed and the two are reaped; until
// then the child's exit leaves it a zombie, so that its group id cannot be
// taken by another group while there is anything left to kill.
class ProcessGroup {
public:
    ProcessGroup() = default;
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;
    ~ProcessGroup() { end(); }

    void lead(pid_t leader) {
        leader_ = leader;
        setpgid(leader, leader);  // the child does so too; whichever is first
    }
    void watchWith(pid_t watchdog) {
        watchdog_ = watchdog;
        setpgid(watchdog, leader_);
    }
    pid_t leader() const { return leader_; }

    bool leaderEnded() const {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(leader_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == leader_;
    }

    // Kills the whole group and gives the leader's wait status.
    int end() {
        if (leader_ <= 0) return status_;
        ::kill(-leader_, SIGKILL);
        ::kill(leader_, SIGKILL);
        if (watchdog_ > 0) {
            ::kill(watchdog_, SIGKILL);
            reap(watchdog_);
            watchdog_ = 0;
        }
        status_ = reap(leader_);
        leader_ = 0;
        return status_;
    }

private:
    pid_t leader_ = 0;
    pid_t watchdog_ = 0;
    int status_ = 0;
};

[[noreturn]] void failStart(int startReport) {
    const int error = errno;
    (void)!write(startReport, &error, sizeof error);
    _exit(127);
}

// The child between fork and exec: only async-signal-safe calls here.
[[noreturn]] void becomeChild(const char* file, char* const argv[], pid_t parent, int output,
                              int startReport) {
    setpgid(0, 0);
    // A parent gone before the signal was set would never send it.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    // With our standard output closed the pipe may have got its number.
    const bool placed = output == STDOUT_FILENO ? fcntl(output, F_SETFD, 0) == 0
                                                : dup2(output, STDOUT_FILENO) == STDOUT_FILENO;
    if (!placed) failStart(startReport);
    execve(file, argv, environ);
    failStart(startReport);
}

// The watchdog: waits for the end of the lifeline, which only this
// process's death closes early, however it dies, and then kills the group.
// Only SIGKILL ends it before.
//
// It keeps no other descriptor: checks started side by side fork from
// several threads, and a pipe end of another check held here would keep
// that check's pipes (its lifeline among them) open for as long as this
// watchdog lives.
[[noreturn]] void becomeWatchdog(pid_t group, int lifeline, int lifelineWriteEnd, int output) {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    setpgid(0, group);
    ::close(lifelineWriteEnd);
    ::close(output);
    if (lifeline > 0) ::close_range(0, static_cast<unsigned>(lifeline) - 1, 0);
    ::close_range(static_cast<unsigned>(lifeline) + 1, ~0u, 0);
    char byte;
    while (::read(lifeline, &byte, 1) < 0 && errno == EINTR) {
    }
    ::kill(-group, SIGKILL);
    _exit(0);
}

std::optional<Clock::time_point> deadlineAfter(double seconds) {
    // No check runs for a year: a longer limit is none.
    constexpr double kNoLimit = 365.0 * 24 * 3600;
    if (!(seconds < kNoLimit)) return std::nullopt;
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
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

// How long to wait for the pipe or the child: up to the deadline, and in
// short ticks when the kernel gives no descriptor to wait on the child.
int pollMilliseconds(std::optional<Clock::time_point> deadline, bool canWaitOnChild) {
    constexpr int kTick = 10;
    int ms = -1;
    if (deadline) {
        const double left =
            std::chrono::duration<double, std::milli>(*deadline - Clock::now()).count();
        ms = static_cast<int>(std::clamp(std::ceil(left), 0.0, double{INT_MAX}));
    }
    if (!canWaitOnChild) ms = ms < 0 ? kTick : std::min(ms, kTick);
    return ms;
}

std::string describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    }
    return "status " + std::to_string(status);
}

}  // namespace

std::filesystem::path selfPath() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

ChildResult runChild(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments, double timeoutSeconds) {
    const std::optional<Clock::time_point> deadline = deadlineAfter(timeoutSeconds);
    const std::string file = program.string();
    std::vector<std::string> args = {file};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    Fd outRead, outWrite, startRead, startWrite, lifeline, lifelineWrite;
    makePipe(outRead, outWrite);
    makePipe(startRead, startWrite);
    makePipe(lifeline, lifelineWrite);

    ProcessGroup group;
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) throw systemError("cannot start " + file);
    if (child == 0) becomeChild(file.c_str(), argv.data(), parent, outWrite.fd, startWrite.fd);
    group.lead(child);
    outWrite.reset();
    startWrite.reset();
    const pid_t watchdog = fork();
    if (watchdog < 0) throw systemError("cannot start the watchdog of " + file);
    if (watchdog == 0) becomeWatchdog(child, lifeline.fd, lifelineWrite.fd, outRead.fd);
    group.watchWith(watchdog);

    int startError = 0;
    ssize_t got = 0;
    while ((got = ::read(startRead.fd, &startError, sizeof startError)) < 0 && errno == EINTR) {
    }
    if (got > 0) {
        group.end();
        throw systemError("cannot start " + file, startError);
    }

    ChildResult out;
    fcntl(outRead.fd, F_SETFL, fcntl(outRead.fd, F_GETFL) | O_NONBLOCK);
    Fd childFd;  // readable once the child has ended; -1 on kernels without pidfd
    childFd.fd = static_cast<int>(syscall(SYS_pidfd_open, group.leader(), 0));
    bool outOpen = true;
    while (!group.leaderEnded()) {
        if (deadline && Clock::now() >= *deadline) {
            out.timedOut = true;
            break;
        }
        pollfd fds[2];
        nfds_t count = 0;
        if (outOpen) fds[count++] = {outRead.fd, POLLIN, 0};
        if (childFd.fd >= 0) fds[count++] = {childFd.fd, POLLIN, 0};
        ::poll(fds, count, pollMilliseconds(deadline, childFd.fd >= 0));
        if (outOpen) outOpen = drain(outRead.fd, out.output);
    }
    // What the child wrote before it ended is in the pipe; anything it left
    // running may hold the pipe open, so read what is there, not to its end.
    if (outOpen) drain(outRead.fd, out.output);
    const int status = group.end();
    if (out.timedOut) {
        out.ending = "killed after its time limit";
    } else {
        out.exitedNormally = WIFEXITED(status);
        out.exitCode = out.exitedNormally ? WEXITSTATUS(status) : 0;
        out.ending = describe(status);
    }
    return out;
}

}  // namespace host::validate
