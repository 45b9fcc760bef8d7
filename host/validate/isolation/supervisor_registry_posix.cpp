// The handler here runs as a signal ends this process, perhaps inside
// malloc or holding the record's lock: it makes only async-signal-safe
// calls, reads the record's slots without the lock, and reads /proc
// through signal_safe_posix.h.
#include "validate/isolation/supervisor_registry_posix.h"

#include "validate/isolation/signal_safe_posix.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <csignal>

namespace host::validate {

Supervisors& supervisors() {
    static Supervisors all;
    return all;
}

namespace {

// Kills the processes /proc lists as the children of pid's main thread;
// async-signal-safe.
void killChildrenOf(pid_t pid) {
    char path[64];
    childrenPath(pid, path);
    const int list = ::open(path, O_RDONLY | O_CLOEXEC);
    if (list < 0) return;
    killListed(list);
    ::close(list);
}

// Whether the process is there and no zombie: isRunning of process_tree.h
// again, without its allocation, for the handler to call.
bool isLive(long pid) {
    char stat[64];
    *put(putNumber(put(stat, "/proc/"), static_cast<unsigned long>(pid)), "/stat") = '\0';
    const int fd = ::open(stat, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char line[512];
    const ssize_t size = ::read(fd, line, sizeof line);
    ::close(fd);
    // The state follows the last ')', the end of the name.
    ssize_t end = -1;
    for (ssize_t k = 0; k < size; ++k)
        if (line[k] == ')') end = k;
    return end >= 0 && end + 2 < size && line[end + 2] != 'Z' && line[end + 2] != 'X';
}

// Whether every child of pid's main thread has gone (is a zombie, or
// was never): childrenOf of process_tree.h again, the main thread's only,
// without its allocation, for the handler to call.
bool childrenGone(pid_t pid) {
    char path[64];
    childrenPath(pid, path);
    const int list = ::open(path, O_RDONLY | O_CLOEXEC);
    if (list < 0) return true;
    bool gone = true;
    forEachListed(list, [&](long child) {
        gone = !(child > 0 && isLive(child));
        return gone;
    });
    ::close(list);
    return gone;
}

// Ended by a signal, this process first kills each check's process, which
// may be stopping its supervisor again and again, waits a little for it to
// be gone, so that no stop of its comes after, and wakes the supervisor,
// which ends the rest once this process is gone; then the signal ends it
// as it would have (the handler was reset as it ran).
void endChecksAndDie(int signal) {
    Supervisors& all = supervisors();
    for (const auto& slot : all.running)
        if (const pid_t supervisor = slot.load(); supervisor > 0) killChildrenOf(supervisor);
    const timespec tick{0, 1'000'000};
    for (int waited = 0; waited < 500; ++waited) {
        bool gone = true;
        for (const auto& slot : all.running)
            if (const pid_t supervisor = slot.load(); supervisor > 0)
                gone = gone && childrenGone(supervisor);
        if (gone) break;
        nanosleep(&tick, nullptr);
    }
    for (const auto& slot : all.running)
        if (const pid_t supervisor = slot.load(); supervisor > 0) ::kill(supervisor, SIGCONT);
    ::raise(signal);
}

}  // namespace

void endChecksWithThisProcess() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
                continue;
            struct sigaction ending {};
            ending.sa_handler = endChecksAndDie;
            sigemptyset(&ending.sa_mask);
            ending.sa_flags = SA_RESETHAND | SA_NODEFER;
            sigaction(signal, &ending, nullptr);
        }
    });
}

}  // namespace host::validate
