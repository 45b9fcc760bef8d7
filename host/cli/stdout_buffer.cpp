#include "stdout_buffer.h"

#include <cerrno>
#include <iostream>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace host {

namespace {

long writeSome(const char* data, std::size_t size) {
#if defined(_WIN32)
    return _write(1, data, static_cast<unsigned>(size));
#else
    return static_cast<long>(::write(STDOUT_FILENO, data, size));
#endif
}

}  // namespace

StdoutBuffer::StdoutBuffer() : previous_(std::cout.rdbuf(this)) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StdoutBuffer::~StdoutBuffer() {
    drain();
    std::cout.rdbuf(previous_);
}

bool StdoutBuffer::drain() {
    const char* data = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    while (left > 0 && error_ == 0) {
        const long wrote = writeSome(data, left);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            error_ = wrote < 0 && errno != 0 ? errno : EIO;
            break;
        }
        data += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    // What cannot be written is dropped: the run is failing already.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

StdoutBuffer::int_type StdoutBuffer::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int StdoutBuffer::sync() {
    return drain() ? 0 : -1;
}

}  // namespace host
