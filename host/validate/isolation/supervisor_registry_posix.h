#pragma once

// This process's record of the supervisors it runs, and what ends their
// checks when a signal ends this process.
#include <sys/types.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <stdexcept>

namespace host::validate {

// The supervisors this process runs. It is the subreaper of what a killed
// supervisor leaves, and any other child of it is such a process: only
// this list tells the two apart. One for the process, as the subreaper is;
// each runChild adds its supervisor under the lock as it starts it. The
// slots are read without the lock too, as this process ends by a signal.
struct Supervisors {
    std::mutex lock;
    std::array<std::atomic<pid_t>, 256> running{};  // 0: a free slot

    void add(pid_t pid) {
        for (auto& slot : running) {
            pid_t free = 0;
            if (slot.compare_exchange_strong(free, pid)) return;
        }
        throw std::runtime_error("more checks at once than this process can watch");
    }
    void remove(pid_t pid) {
        for (auto& slot : running) {
            pid_t held = pid;
            if (slot.compare_exchange_strong(held, 0)) return;
        }
    }
    bool has(pid_t pid) const {
        return std::ranges::any_of(running, [&](const auto& slot) { return slot.load() == pid; });
    }
};

// The one record of this process.
Supervisors& supervisors();

// Once: the signals that end this process by default end its checks first.
// A signal its program handles or ignores is left to it.
void endChecksWithThisProcess();

}  // namespace host::validate
