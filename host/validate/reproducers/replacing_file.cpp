/*
 * Writes to a newly made file beside the target and renames it over the target only after both the
 * write and the close report success, so until then the target keeps what it had. On a failure
 * after the new file is made, that file is removed, as far as it can be, before the throw.
 */
#include "validate/reproducers/replacing_file.h"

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

#include "io/unique_fd.h"

namespace host::validate {

namespace {

#if defined(_WIN32)
int openNew(const std::filesystem::path& path) {
    // Binary mode keeps line feeds from becoming CR LF.
    return _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
}
int processId() {
    return _getpid();
}
#else
int openNew(const std::filesystem::path& path) {
    // O_EXCL makes a taken name, even a link, fail with EEXIST, which the retry in writeReplacing
    // counts on.
    return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
}
int processId() {
    return static_cast<int>(getpid());
}
#endif

std::runtime_error cannotWrite(const std::filesystem::path& file, int error) {
    return std::runtime_error(
        fmt::format("cannot write {}: {}", file.string(), std::strerror(error)));
}

}  // namespace

void writeReplacing(const std::filesystem::path& file, std::string_view text) {
    // A name no other writer picks: this process's and a count of its own
    // tries, made anew while one is taken.
    std::filesystem::path part;
    UniqueFd fd;
    for (int attempt = 0; !fd; ++attempt) {
        part = file;
        part += fmt::format(".{}-{}.part", processId(), attempt);
        fd.reset(openNew(part));
        // Only a taken name is worth another try, as .4242-0.part then .4242-1.part; after attempt
        // 101 that fails too.
        if (!fd && (errno != EEXIST || attempt > 100)) throw cannotWrite(file, errno);
    }
    const bool written = writeAll(fd.get(), text);
    // Kept now because the close may change errno.
    const int writeError = errno;
    // The close stands first so that it runs even after a failed write; Windows would not normally
    // remove a file still open.
    if (!fd.close() || !written) {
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
