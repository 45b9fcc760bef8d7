// Windows gives no way to see a thread's system calls from the process
// itself: the calls are seen where the module makes them through its own
// imports (checks/import_watch.h), which docs/validate.md says.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <utility>

#include "checks/wait_watch.h"

namespace host::validate {

struct WaitWatch::Shared {
    DWORD body = GetCurrentThreadId();
    std::atomic<bool> inHandler{false};
    std::atomic<int> hostCalls{0};
    std::mutex seenMutex;
    std::vector<std::string> seen;
};

void WaitWatch::run(const std::function<void(WaitWatch& watch)>& body) {
    Shared shared;
    WaitWatch watch(&shared,
                    "no waiting call in a handler through the module's own imports (not seen: "
                    "calls the C runtime or another DLL makes on its behalf, functions it finds "
                    "with GetProcAddress)",
                    0);
    body(watch);
}

void WaitWatch::enteringHandler() {
    shared_->inHandler = true;
}

void WaitWatch::leftHandler() {
    shared_->inHandler = false;
}

void WaitWatch::hostCall(bool entering) {
    shared_->hostCalls += entering ? 1 : -1;
}

std::vector<std::string> WaitWatch::take() {
    const std::lock_guard lock(shared_->seenMutex);
    return std::exchange(shared_->seen, {});
}

bool WaitWatch::watchingHere() const {
    return shared_->inHandler && shared_->hostCalls == 0 && GetCurrentThreadId() == shared_->body;
}

void WaitWatch::noteCall(std::string call) {
    const std::lock_guard lock(shared_->seenMutex);
    shared_->seen.push_back(std::move(call));
}

}  // namespace host::validate
