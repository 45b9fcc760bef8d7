// Windows gives no way to see a thread's system calls from the process
// itself: the calls are seen where the module makes them through its own
// imports (checks/import_watch.h), which docs/validate.md says.
#include <windows.h>

#include "validate/checks/wait_watch.h"
#include "validate/checks/wait_watch_shared.h"

namespace host::validate {

void WaitWatch::run(const std::function<void(WaitWatch& watch)>& body) {
    Shared shared;
    shared.body = GetCurrentThreadId();
    WaitWatch watch(&shared,
                    "no waiting call in a handler through the module's own imports (not seen: "
                    "calls the C runtime or another DLL makes on its behalf, functions it finds "
                    "with GetProcAddress)",
                    0);
    body(watch);
}

bool WaitWatch::watchingHere() const {
    return shared_->counts(GetCurrentThreadId());
}

}  // namespace host::validate
