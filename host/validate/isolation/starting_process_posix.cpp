#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "isolation/starting_process.h"

namespace host::validate {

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

}  // namespace host::validate
