#include "reproducers/replacing_file.h"

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <fmt/format.h>

namespace host::validate {

namespace {

#if defined(_WIN32)
int openNew(const std::filesystem::path& path) {
    return _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long writeSome(int fd, const char* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(size));
}
int closeFile(int fd) {
    return _close(fd);
}
int processId() {
    return _getpid();
}
#else
int openNew(const std::filesystem::path& path) {
    return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
}
long writeSome(int fd, const char* data, std::size_t size) {
    return static_cast<long>(::write(fd, data, size));
}
int closeFile(int fd) {
    return ::close(fd);
}
int processId() {
    return static_cast<int>(getpid());
}
#endif

std::runtime_error cannotWrite(const std::filesystem::path& file, int error) {
    return std::runtime_error(
        fmt::format("cannot write {}: {}", file.string(), std::strerror(error)));
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const long n = writeSome(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

void writeReplacing(const std::filesystem::path& file, std::string_view text) {
    // A name no other writer picks: this process's and a count of its own
    // tries, made anew while one is taken.
    std::filesystem::path part;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        part = file;
        part += fmt::format(".{}-{}.part", processId(), attempt);
        fd = openNew(part);
        if (fd < 0 && (errno != EEXIST || attempt > 100)) throw cannotWrite(file, errno);
    }
    const bool written = writeAll(fd, text);
    const int writeError = errno;
    if (closeFile(fd) != 0 || !written) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        throw cannotWrite(file, written ? errno : writeError);
    }
    std::error_code renamed;
    std::filesystem::rename(part, file, renamed);
    if (renamed) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        throw std::runtime_error(
            fmt::format("cannot write {}: {}", file.string(), renamed.message()));
    }
}

}  // namespace host::validate
