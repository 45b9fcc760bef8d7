#include "stop_signals.h"

#include <atomic>
#include <csignal>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace host {

namespace {

// The state a signal handler shares with the program: the signal, and the
// pipe it writes to so that a wait wakes up.
std::atomic<int> pendingSignal{0};
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};
static_assert(std::atomic<int>::is_always_lock_free);

void request(int signal) {
    int none = 0;
    if (pendingSignal.compare_exchange_strong(none, signal)) {
#if !defined(_WIN32)
        const int errorBefore = errno;
        const char byte = 1;
        if (const int fd = wakeWrite.load(); fd >= 0) (void)!::write(fd, &byte, 1);
        errno = errorBefore;
#endif
        return;
    }
    if (none != signal) return;
    // The same signal again before the run stopped: do what it would have.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void onSignal(int signal) {
    request(signal);
#if defined(_WIN32)
    // The C run-time resets the handler at each signal.
    std::signal(signal, onSignal);
#endif
}

#if defined(_WIN32)
// Ctrl-C asks as SIGINT does, Ctrl-Break as SIGTERM; the handler runs on a
// thread of its own, and TRUE keeps the process alive.
BOOL WINAPI onConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT: request(SIGINT); return TRUE;
        case CTRL_BREAK_EVENT: request(SIGTERM); return TRUE;
        default: return FALSE;
    }
}
#endif

}  // namespace

#if defined(_WIN32)
StopSignals::StopSignals() {
    pendingSignal = 0;
    previousInterrupt_ = std::signal(SIGINT, onSignal);
    previousTerminate_ = std::signal(SIGTERM, onSignal);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

StopSignals::~StopSignals() {
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    std::signal(SIGINT, previousInterrupt_);
    std::signal(SIGTERM, previousTerminate_);
}
#else
StopSignals::StopSignals() {
    pendingSignal = 0;
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) == 0) {
        // Above the standard descriptors: with standard input closed, the
        // pipe would otherwise take its place.
        for (int& fd : wake_) {
            if (fd > 2) continue;
            const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
            ::close(fd);
            fd = moved;
        }
        wakeRead = wake_[0];
        wakeWrite = wake_[1];
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a console waiting for its next line must wake up.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, &previousInterrupt_);
    sigaction(SIGTERM, &action, &previousTerminate_);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
    wakeRead = -1;
    wakeWrite = -1;
    for (const int fd : wake_)
        if (fd >= 0) ::close(fd);
}
#endif

bool StopSignals::waitForInput([[maybe_unused]] int fd) {
#if defined(_WIN32)
    return true;
#else
    for (;;) {
        if (pending()) return false;
        pollfd ready[2] = {{fd, POLLIN, 0}, {wakeRead.load(), POLLIN, 0}};
        const int count = ready[1].fd >= 0 ? 2 : 1;
        if (::poll(ready, count, -1) < 0) {
            if (errno == EINTR) continue;
            return true;  // the read that follows tells what is wrong
        }
        if (count == 2 && ready[1].revents != 0) {
            // Drained: each signal asks once, and a taken Ctrl-C is gone.
            char bytes[64];
            while (::read(ready[1].fd, bytes, sizeof bytes) > 0) {
            }
            continue;
        }
        if (ready[0].revents != 0) return true;
    }
#endif
}

int StopSignals::pending() {
    return pendingSignal.load();
}

bool StopSignals::takeInterrupt() {
    int interrupt = SIGINT;
    return pendingSignal.compare_exchange_strong(interrupt, 0);
}

}  // namespace host
