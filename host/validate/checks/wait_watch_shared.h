#pragma once

// What a wait watch shares between the thread it watches and whatever sees
// that thread's calls (a listener thread on Linux, the module's own imports
// on Windows), the same on every system.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "validate/checks/wait_watch.h"

namespace host::validate {

struct WaitWatch::Shared {
    // The thread the body runs on, as the system numbers threads.
    std::atomic<unsigned long> body{0};
    std::atomic<bool> inHandler{false};
    std::atomic<int> hostCalls{0};
    std::atomic<bool> done{false};
    std::mutex seenMutex;
    std::vector<std::string> seen;

    // Whether a call `thread` makes now counts: the body's, inside a
    // handler and outside the host calls it makes.
    bool counts(unsigned long thread) const {
        return thread == body && inHandler && hostCalls == 0;
    }
    void note(std::string call) {
        const std::lock_guard lock(seenMutex);
        seen.push_back(std::move(call));
    }
};

}  // namespace host::validate
