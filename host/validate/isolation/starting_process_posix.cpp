#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "validate/isolation/starting_process.h"

namespace host::validate {

StartingProcess::StartingProcess()
    : id_(static_cast<std::uint64_t>(getpid())),
      handle_(static_cast<int>(syscall(SYS_pidfd_open, getpid(), 0))) {}

StartingProcess::~StartingProcess() {
    if (handle_ >= 0) ::close(handle_);
}

namespace {

// The number of the process the descriptor names, as /proc's own PID
// namespace sees it; -1 when /proc does not say.
long procNumberOf(int handle) {
    const std::string path = "/proc/self/fdinfo/" + std::to_string(handle);
    char text[512] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const ssize_t size = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    const char* field = size > 0 ? std::strstr(text, "\nPid:") : nullptr;
    return field ? std::strtol(field + 5, nullptr, 10) : -1;
}

// This process's number as /proc's own PID namespace sees it; -1 when
// /proc does not say.
long procNumberOfThis() {
    char target[32] = {};
    const ssize_t size = ::readlink("/proc/self", target, sizeof target - 1);
    return size > 0 ? std::strtol(target, nullptr, 10) : -1;
}

}  // namespace

bool StartingProcess::isThis() const {
    if (static_cast<std::uint64_t>(getpid()) != id_) return false;
    // A copy in a PID namespace of its own may have the same number there:
    // the kernel's number of the process noted, and of this one, in one
    // namespace, tells them apart.
    if (handle_ < 0) return true;
    const long noted = procNumberOf(handle_), self = procNumberOfThis();
    return noted < 0 || self < 0 || noted == self;
}

void StartingProcess::endFromCopy() const {
    if (isThis()) return;
    // The descriptor names that process and no other, even once it is gone.
    if (handle_ >= 0 && syscall(SYS_pidfd_send_signal, handle_, SIGKILL, nullptr, 0) == 0) return;
    if (static_cast<std::uint64_t>(getppid()) == id_) ::kill(static_cast<pid_t>(id_), SIGKILL);
}

}  // namespace host::validate
