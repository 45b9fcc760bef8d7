#include "console/terminal_reader.h"

#include <cerrno>

#include "scenario/stop_signals.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace host {

TerminalReader::TerminalReader(int fd) : fd_(fd) {
#if !defined(_WIN32)
    // A file description of its own, so that not blocking is no change to
    // the terminal the other processes of the session share.
    if (const char* name = ttyname(fd))
        own_ = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
#endif
}

TerminalReader::~TerminalReader() {
#if !defined(_WIN32)
    if (own_ >= 0) ::close(own_);
#endif
}

long TerminalReader::read(char* buffer, std::size_t size) const {
#if defined(_WIN32)
    return _read(fd_, buffer, static_cast<unsigned>(size));
#else
    const int fd = own_ >= 0 ? own_ : fd_;
    for (;;) {
        if (!StopSignals::waitForInput(fd)) {
            errno = EINTR;
            return -1;
        }
        const ssize_t got = ::read(fd, buffer, size);
        // Gone before it was read (Ctrl-C drops it), or a signal: wait again.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        return static_cast<long>(got);
    }
#endif
}

}  // namespace host
