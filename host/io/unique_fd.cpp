/*
 * Closes held descriptors and moves whole texts through raw ones, over small wrappers that give
 * both systems' calls one signature and leave errno as the call set it.
 */
#include "io/unique_fd.h"

#include <cerrno>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace host {

namespace {

#if defined(_WIN32)
long writeSome(int fd, const char* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(size));
}
long readSome(int fd, char* data, std::size_t size) {
    return _read(fd, data, static_cast<unsigned>(size));
}
int closeFd(int fd) {
    return _close(fd);
}
#else
long writeSome(int fd, const char* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}
long readSome(int fd, char* data, std::size_t size) {
    return static_cast<long>(::read(fd, data, size));
}
int closeFd(int fd) {
    return ::close(fd);
}
#endif

}  // namespace

void UniqueFd::reset(int fd) noexcept {
    if (fd_ >= 0) closeFd(fd_);
    fd_ = fd;
}

bool UniqueFd::close() noexcept {
    // Given up before closing, so the destructor won't close that number a second time even when
    // this close fails; holding nothing counts as success.
    const int fd = release();
    return fd < 0 || closeFd(fd) == 0;
}

bool writeAll(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        const long n = writeSome(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        // A write that took nothing sets no errno of its own, and trying again might never end.
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        // A write may take only part: if 3 of 10 bytes went, the next turn sends the other 7.
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool readAll(int fd, std::string& into) {
    char buffer[8192];
    for (;;) {
        const long got = readSome(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        into.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace host
