#include "isolation/starting_process.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace host::validate {

#if defined(_WIN32)

// Windows has no fork: a process of the module's is never this one.
StartingProcess::StartingProcess() : id_(GetCurrentProcessId()) {}
StartingProcess::~StartingProcess() = default;
bool StartingProcess::isThis() const {
    return GetCurrentProcessId() == id_;
}
void StartingProcess::endFromCopy() const {}

#else

StartingProcess::StartingProcess()
    : id_(static_cast<std::uint64_t>(getpid())),
      handle_(static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0))) {}

StartingProcess::~StartingProcess() {
    if (handle_ >= 0) ::close(handle_);
}

bool StartingProcess::isThis() const {
    return static_cast<std::uint64_t>(getpid()) == id_;
}

void StartingProcess::endFromCopy() const {
    if (isThis()) return;
    // The descriptor names that process and no other, even once it is gone.
    if (handle_ >= 0 && syscall(SYS_pidfd_send_signal, handle_, SIGKILL, nullptr, 0) == 0) return;
    if (static_cast<std::uint64_t>(getppid()) == id_) ::kill(static_cast<pid_t>(id_), SIGKILL);
}

#endif

}  // namespace host::validate
