// Child processes on Linux. Each child runs under a supervisor of its own,
// a process that is the subreaper of everything the child starts: what
// leaves the child's process group or session is still below it. The
// supervisor ends them all when the child has ended, when this process
// asks, and when this process is gone, however it went. The module may
// stop, starve or kill the supervisor: this process keeps a deadline of its
// own and then kills the supervisor and everything below it itself, and it
// is the subreaper of what a killed supervisor leaves.
#include "validate/isolation/child_process.h"

#include "io/unique_fd.h"
#include "validate/isolation/child_output.h"
#include "validate/isolation/child_process_common.h"
#include "validate/isolation/memory_watch_posix.h"
#include "validate/isolation/process_tree.h"
#include "validate/isolation/supervisor_posix.h"
#include "validate/isolation/supervisor_registry_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <utility>

namespace host::validate {

namespace {

using Clock = std::chrono::steady_clock;

std::runtime_error systemError(const std::string& what, int error = errno) {
    return std::runtime_error(what + ": " + std::strerror(error));
}

void makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw systemError("cannot make a pipe");
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
}

// A pipe of a socket pair instead, whose reader the kernel tells which
// process wrote each part: the number it gives is as this process's own
// namespace sees the writer, whatever namespace the writer is in.
void makeCredentialPipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        throw systemError("cannot make a socket pair");
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    const int on = 1;
    if (setsockopt(readEnd.get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        shutdown(readEnd.get(), SHUT_WR) != 0 || shutdown(writeEnd.get(), SHUT_RD) != 0)
        throw systemError("cannot have a socket pass its writers' credentials");
}

// Reads what is there; false once the pipe is closed.
bool drain(int fd, std::string& into, std::size_t& linesCut) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            appendKeepingTail(into, linesCut, buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return false;
        } else if (errno != EINTR) {
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
    }
}

// What came over the result end, in parts each written by one process.
struct Told {
    static constexpr std::size_t kKept = std::size_t{1} << 20;
    std::vector<std::pair<pid_t, std::string>> parts;
    std::size_t bytes = 0;

    void add(pid_t writer, const char* data, std::size_t size) {
        size = std::min(size, kKept - std::min(bytes, kKept));  // the first are the ones read
        if (size == 0) return;
        if (parts.empty() || parts.back().first != writer) parts.emplace_back(writer, "");
        parts.back().second.append(data, size);
        bytes += size;
    }
    bool holds(const std::string& text) const {
        return std::ranges::any_of(
            parts, [&](const auto& p) { return p.second.find(text) != std::string::npos; });
    }
    // What the writer wrote, and what everyone else did.
    std::pair<std::string, std::string> split(pid_t writer) const {
        std::pair<std::string, std::string> out;
        // 0: a writer the kernel could not name, never the child.
        for (const auto& [by, text] : parts)
            (by == writer && writer > 0 ? out.first : out.second) += text;
        return out;
    }
};

// The writer's process number a message carries; any descriptor it carries
// is closed, none of this process's.
pid_t writerOf(msghdr& message) {
    pid_t writer = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != SOL_SOCKET) continue;
        if (c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len >= CMSG_LEN(sizeof(ucred))) {
            ucred credentials{};
            std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
            writer = credentials.pid;
        } else if (c->cmsg_type == SCM_RIGHTS) {
            const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof fd, sizeof fd);
                ::close(fd);
            }
        }
    }
    return writer;
}

// Reads what is there with its writers; false once the pipe is closed.
bool drainTold(int fd, Told& into) {
    char buffer[4096];
    for (;;) {
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(16 * sizeof(int))];
        iovec data{buffer, sizeof buffer};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(fd, &message, MSG_CMSG_CLOEXEC);
        if (got > 0) {
            into.add(writerOf(message), buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return false;
        } else if (errno != EINTR) {
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
    }
}

// How long a supervisor asked to end may take to report before it is taken
// for stopped or lost and killed from here.
constexpr std::chrono::seconds kSupervisorGrace{2};

// How long a process killed may take to go; one that takes longer (stuck
// in the kernel) is left, not waited on for ever.
constexpr std::chrono::seconds kDying{10};

// Kills the processes below root until none of them runs.
void killBelow(pid_t root) {
    for (const auto giveUp = Clock::now() + kDying; Clock::now() < giveUp;) {
        bool running = false;
        for (const pid_t pid : processesBelow(root)) {
            if (!isRunning(pid)) continue;
            running = true;
            ::kill(pid, SIGKILL);
        }
        if (!running) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Kills and reaps every child of this process that is no supervisor of
// ours, with what runs below it; the caller holds the lock.
void endOrphans(const Supervisors& ours) {
    for (const auto giveUp = Clock::now() + kDying; Clock::now() < giveUp;) {
        bool any = false;
        for (const pid_t orphan : childrenOf(getpid())) {
            if (ours.has(orphan)) continue;
            int status = 0;
            if (waitpid(orphan, &status, WNOHANG) == orphan) continue;
            any = true;
            killBelow(orphan);
            ::kill(orphan, SIGKILL);
        }
        if (!any) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// A started supervisor: asked to end everything when it goes, reaped, and
// whatever it left behind ended.
class Supervisor {
public:
    Supervisor(pid_t pid, UniqueFd& lifeline) : pid_(pid), lifeline_(lifeline) {}
    Supervisor(const Supervisor&) = delete;
    Supervisor& operator=(const Supervisor&) = delete;
    ~Supervisor() {
        lifeline_.reset();
        // Asked to end, it does at once, unless it is stopped or lost.
        if (!reapedWithin(kSupervisorGrace)) {
            kill();
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        Supervisors& all = supervisors();
        const std::lock_guard lock(all.lock);
        all.remove(pid_);
        endOrphans(all);
    }
    pid_t pid() const { return pid_; }
    // Tells it to end everything below it now.
    void end() { lifeline_.reset(); }
    // Ends it and everything below it, for a supervisor that does not.
    void kill() {
        killBelow(pid_);
        ::kill(pid_, SIGKILL);
    }

private:
    bool reapedWithin(std::chrono::milliseconds bound) const {
        const auto giveUp = Clock::now() + bound;
        for (;;) {
            int status = 0;
            const pid_t got = waitpid(pid_, &status, WNOHANG);
            if (got == pid_ || (got < 0 && errno != EINTR)) return true;
            if (got == 0 && Clock::now() >= giveUp) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    pid_t pid_;
    UniqueFd& lifeline_;
};

// poll's timeout: -1 waits without end.
int pollMilliseconds(std::optional<Clock::time_point> deadline, bool watchingMemory) {
    const std::optional<std::chrono::milliseconds> bound = waitBound(deadline, watchingMemory);
    return bound ? static_cast<int>(std::min<long long>(bound->count(), INT_MAX)) : -1;
}

// The program and its arguments as execve takes them.
class ArgumentVector {
public:
    explicit ArgumentVector(const ChildStart& start) : strings_{start.program.string()} {
        for (std::string& a : argumentsWithChannel(
                 start, std::to_string(kChildRequest) + "," + std::to_string(kChildResult)))
            strings_.push_back(std::move(a));
        pointers_.reserve(strings_.size() + 1);
        for (std::string& a : strings_) pointers_.push_back(a.data());
        pointers_.push_back(nullptr);
    }
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;
    const char* file() const { return strings_.front().c_str(); }
    char* const* argv() const { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

// The streams read here, in the order they are polled.
struct Read {
    enum : int { output, errors, told, report, count };
};

// A run's descriptors: the ends this process keeps and those it gives the
// supervisor, the request already in its pipe.
struct RunDescriptors {
    std::array<UniqueFd, Read::count> read;
    UniqueFd lifeline;  // its write end: closed, the supervisor ends everything
    std::array<UniqueFd, Given::count> given;

    RunDescriptors(const ChildStart& start, const std::string& file) {
        UniqueFd requestWrite;
        makePipe(read[Read::output], given[Given::out]);
        makePipe(read[Read::errors], given[Given::err]);
        makePipe(given[Given::request], requestWrite);
        makeCredentialPipe(read[Read::told], given[Given::result]);
        makePipe(given[Given::lifeline], lifeline);
        makePipe(read[Read::report], given[Given::report]);
        given[Given::null].reset(::open("/dev/null", O_RDWR | O_CLOEXEC));
        if (given[Given::null].get() < 0) throw systemError("cannot open /dev/null");
        requireRequestFits(start, PIPE_BUF);
        if (!writeAll(requestWrite.get(), start.request))
            throw systemError("cannot write the request of " + file);
    }
    GivenFds givenFds() const {
        GivenFds fds{};
        for (int i = 0; i < Given::count; ++i) fds[i] = given[i].get();
        return fds;
    }
};

// Starts the supervisor of the child, one of this process's supervisors
// from its start on.
pid_t startSupervisor(const ArgumentVector& args, const RunDescriptors& fds) {
    const GivenFds given = fds.givenFds();
    Supervisors& all = supervisors();
    endChecksWithThisProcess();
    std::unique_lock registering(all.lock);
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) throw systemError("cannot become a subreaper");
    const pid_t pid = fork();
    if (pid < 0) throw systemError(std::string("cannot start the supervisor of ") + args.file());
    if (pid == 0) becomeSupervisor(args.file(), args.argv(), given);
    all.add(pid);
    return pid;
}

// What watching a supervisor found.
struct Watched {
    std::array<std::string, Read::count> text;
    std::array<std::size_t, Read::count> linesCut{};
    Told told;                               // what came over the result end
    std::optional<ChildEnding> limitBroken;  // timed out or over memory
    // Killed from here, for not reporting in time once asked to end.
    bool killedHere = false;
};

// The limit the child has broken by now, if any.
std::optional<ChildEnding> brokenLimit(std::optional<Clock::time_point> deadline,
                                       bool watchingMemory, pid_t supervisor,
                                       const ChildLimits& limits) {
    if (deadline && Clock::now() >= *deadline) return ending::TimedOut{};
    if (!watchingMemory) return std::nullopt;
    // A look cut short by the deadline leaves the time limit broken.
    if (overMemory(countMemoryBelow(supervisor, limits.memoryBytes, deadline), limits.memoryBytes))
        return ending::OverMemory{limits.memoryBytes};
    if (deadline && Clock::now() >= *deadline) return ending::TimedOut{};
    return std::nullopt;
}

// Reads the streams until the supervisor has reported. Once the child
// breaks a limit, or tells endWhenTold, the supervisor is asked to end, and
// killed from here when it has not reported kSupervisorGrace after.
Watched watch(Supervisor& supervisor, std::array<UniqueFd, Read::count>& read,
              std::optional<Clock::time_point> deadline, const ChildLimits& limits,
              const std::string& endWhenTold) {
    Watched out;
    for (const UniqueFd& fd : read) fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) | O_NONBLOCK);
    std::array<bool, Read::count> open;
    open.fill(true);
    // Once the supervisor is asked to end, how long its report is waited for.
    std::optional<Clock::time_point> giveUp;
    while (open[Read::report]) {
        std::array<pollfd, Read::count> polled{};
        for (int i = 0; i < Read::count; ++i) polled[i] = {open[i] ? read[i].get() : -1, POLLIN, 0};
        const bool watching = limits.memoryBytes > 0 && !giveUp;
        ::poll(polled.data(), polled.size(),
               pollMilliseconds(giveUp ? giveUp : deadline, watching));
        for (int i = 0; i < Read::count; ++i)
            if (open[i])
                open[i] = i == Read::told ? drainTold(read[i].get(), out.told)
                                          : drain(read[i].get(), out.text[i], out.linesCut[i]);
        if (!open[Read::report]) break;
        if (giveUp) {
            if (Clock::now() < *giveUp) continue;
            supervisor.kill();
            out.killedHere = true;
            break;
        }
        if (!endWhenTold.empty() && out.told.holds(endWhenTold)) {
            giveUp = Clock::now() + kSupervisorGrace;
            supervisor.end();
            continue;
        }
        out.limitBroken = brokenLimit(deadline, watching, supervisor.pid(), limits);
        if (out.limitBroken) {
            giveUp = Clock::now() + kSupervisorGrace;
            supervisor.end();
        }
    }
    // Everything below the supervisor has ended: what they wrote is there.
    for (int i = 0; i < Read::report; ++i)
        if (open[i])
            i == Read::told ? drainTold(read[i].get(), out.told)
                            : drain(read[i].get(), out.text[i], out.linesCut[i]);
    return out;
}

// The child's process number, as its supervisor reported it; 0 if it did not.
pid_t childOf(const Watched& watched) {
    const std::string& bytes = watched.text[Read::report];
    Report report;
    if (bytes.size() != sizeof report) return 0;
    std::memcpy(&report, bytes.data(), sizeof report);
    return report.child;
}

// How the child ended, from what watching its supervisor found.
ChildEnding endingOf(const Watched& watched, const std::string& file) {
    if (watched.killedHere) return watched.limitBroken.value_or(ending::Lost{});
    const std::string& bytes = watched.text[Read::report];
    Report report;
    // Killed, by the module among others: the child went with it.
    if (bytes.size() != sizeof report) return ending::Lost{};
    std::memcpy(&report, bytes.data(), sizeof report);
    if (report.kind == Report::notStarted) throw systemError("cannot start " + file, report.value);
    if (watched.limitBroken) return *watched.limitBroken;
    if (WIFEXITED(report.value))
        return ending::Exited{static_cast<unsigned long>(WEXITSTATUS(report.value))};
    return ending::Crashed{static_cast<unsigned long>(report.value)};
}

}  // namespace

std::string crashText(const ending::Crashed& crash) {
    const int status = static_cast<int>(crash.how);
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    }
    return "status " + std::to_string(status);
}

std::filesystem::path selfPath() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

ChildResult runChild(const ChildStart& start, const ChildLimits& limits) {
    const std::optional<Clock::time_point> deadline = deadlineAfter(limits.timeoutSeconds);
    const ArgumentVector args(start);
    RunDescriptors fds(start, args.file());
    Supervisor supervisor(startSupervisor(args, fds), fds.lifeline);
    for (UniqueFd& fd : fds.given) fd.reset();
    Watched watched = watch(supervisor, fds.read, deadline, limits, start.endWhenTold);
    ChildResult out;
    out.output = std::move(watched.text[Read::output]);
    out.errors = std::move(watched.text[Read::errors]);
    // The result is the child's own by the kernel's word, not by what any
    // process of it says it is.
    std::tie(out.told, out.toldByOthers) = watched.told.split(childOf(watched));
    out.outputLinesCut = watched.linesCut[Read::output];
    out.errorsLinesCut = watched.linesCut[Read::errors];
    out.ending = endingOf(watched, args.file());
    return out;
}

}  // namespace host::validate
