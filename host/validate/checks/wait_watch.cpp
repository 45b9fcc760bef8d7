/*
 * Updates the state that counts() reads, and hands over the noted calls under the mutex note()
 * takes.
 */
#include "validate/checks/wait_watch.h"

#include <utility>

#include "validate/checks/wait_watch_shared.h"

namespace host::validate {

void WaitWatch::enteringHandler() {
    shared_->inHandler = true;
}

void WaitWatch::leftHandler() {
    shared_->inHandler = false;
}

void WaitWatch::hostCall(bool entering) {
    // Counted, so the end of a nested host call leaves the outer one in force.
    shared_->hostCalls += entering ? 1 : -1;
}

std::vector<std::string> WaitWatch::take() {
    const std::lock_guard lock(shared_->seenMutex);
    return std::exchange(shared_->seen, {});
}

void WaitWatch::noteCall(std::string call) {
    shared_->note(std::move(call));
}

}  // namespace host::validate
