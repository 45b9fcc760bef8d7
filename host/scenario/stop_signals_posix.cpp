// The requests to stop on Linux: sigaction, and a pipe that wakes a wait.
#include "scenario/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "scenario/stop_request.h"

namespace host {

namespace {

// The pipe a handler writes to so that a wait wakes up: {read, write}.
std::atomic<int> wakeRead{-1};
std::atomic<int> wakeWrite{-1};

extern "C" void onSignal(int signal) {
    if (!requestStop(signal)) return;
    const int errorBefore = errno;
    const char byte = 1;
    if (const int fd = wakeWrite.load(); fd >= 0) (void)!::write(fd, &byte, 1);
    errno = errorBefore;
}

}  // namespace

struct StopSignals::Installed {
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};
    // The wake pipe's two ends, as wakeRead and wakeWrite give them.
    int wake[2] = {-1, -1};
};

StopSignals::StopSignals() : installed_(std::make_unique<Installed>()) {
    clearStopRequest();
    auto& wake = installed_->wake;
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        // Above the standard descriptors: with standard input closed, the
        // pipe would otherwise take its place.
        for (int& fd : wake) {
            if (fd > 2) continue;
            const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
            ::close(fd);
            fd = moved;
        }
        wakeRead = wake[0];
        wakeWrite = wake[1];
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a console waiting for its next line must wake up.
    action.sa_flags = 0;
    sigaction(SIGINT, &action, &installed_->previousInterrupt);
    sigaction(SIGTERM, &action, &installed_->previousTerminate);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &installed_->previousInterrupt, nullptr);
    sigaction(SIGTERM, &installed_->previousTerminate, nullptr);
    wakeRead = -1;
    wakeWrite = -1;
    for (const int fd : installed_->wake)
        if (fd >= 0) ::close(fd);
}

bool StopSignals::waitForInput(int fd) {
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
}

}  // namespace host
