// The child's end of the channel on Linux: two descriptors it inherits.
#include "validate/channel/child_channel.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

#include "io/unique_fd.h"

namespace host::validate {

std::string newSecret() {
    unsigned char bytes[16];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw std::runtime_error(std::string("cannot read random bytes: ") +
                                     std::strerror(errno));
        got += static_cast<std::size_t>(n);
    }
    std::string out;
    for (unsigned char b : bytes) out += fmt::format("{:02x}", b);
    return out;
}

ChildChannel::ChildChannel(const std::string& name) {
    int request = -1, result = -1;
    char end = 0;
    if (std::sscanf(name.c_str(), "%d,%d%c", &request, &result, &end) != 2 ||
        fcntl(request, F_GETFD) < 0 || fcntl(result, F_GETFD) < 0)
        throw std::runtime_error("'" + name + "' names no channel of a validator");
    request_ = request;
    result_ = result;
    // Whatever the module starts has no business with either end.
    fcntl(request, F_SETFD, FD_CLOEXEC);
    fcntl(result, F_SETFD, FD_CLOEXEC);
}

ChildChannel::~ChildChannel() {
    if (request_ >= 0) ::close(static_cast<int>(request_));
    if (result_ >= 0) ::close(static_cast<int>(result_));
}

std::string ChildChannel::readRequest() {
    std::string out;
    // A read that fails ends the request there: what came is all there is.
    readAll(static_cast<int>(request_), out);
    ::close(static_cast<int>(request_));
    request_ = -1;
    return out;
}

bool ChildChannel::write(std::string_view text) {
    return writeAll(static_cast<int>(result_), text);
}

}  // namespace host::validate
