// Windows gives no way to see a thread's system calls from the process
// itself: no call is seen there (docs/validate.md says so).
#include "checks/wait_watch.h"

namespace host::validate {

struct WaitWatch::Shared {};

void WaitWatch::run(const std::function<void(WaitWatch& watch)>& body) {
    WaitWatch watch(nullptr, "waiting calls are not seen on Windows", 0);
    body(watch);
}

void WaitWatch::enteringHandler() {}
void WaitWatch::leftHandler() {}
void WaitWatch::hostCall(bool) {}
std::vector<std::string> WaitWatch::take() {
    return {};
}

}  // namespace host::validate
