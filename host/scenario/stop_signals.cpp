#include "scenario/stop_signals.h"

#include <atomic>
#include <csignal>

#include "scenario/stop_request.h"

namespace host {

namespace {

// The signal that asked to stop, shared with the handlers.
std::atomic<int> pendingSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

bool requestStop(int signal) {
    int none = 0;
    if (pendingSignal.compare_exchange_strong(none, signal)) return true;
    if (none != signal) return false;
    // The same signal again before the run stopped: do what it would have.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return false;
}

void clearStopRequest() {
    pendingSignal = 0;
}

int StopSignals::pending() {
    return pendingSignal.load();
}

bool StopSignals::takeInterrupt() {
    int interrupt = SIGINT;
    return pendingSignal.compare_exchange_strong(interrupt, 0);
}

}  // namespace host
