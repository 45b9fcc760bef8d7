#pragma once

#include <cstddef>

namespace host {

// Reads the console's input, typed at a terminal or coming down a pipe, so
// that a request to stop (Ctrl-C) is never missed: it waits for input and
// for the stop together. A terminal is read through a descriptor of its own
// that never blocks, since the terminal drops what was typed when Ctrl-C
// comes, which may be between the wait and the read. Anything else (and a
// terminal that cannot be opened again) is read through the descriptor
// itself; on Windows, where no signal cuts a read short, plainly.
class TerminalReader {
public:
    explicit TerminalReader(int fd);
    TerminalReader(const TerminalReader&) = delete;
    TerminalReader& operator=(const TerminalReader&) = delete;
    ~TerminalReader();

    // Up to `size` bytes, 0 at the end; -1 with errno EINTR when a request
    // to stop is pending, or with errno when the read fails.
    long read(char* buffer, std::size_t size) const;

private:
    int fd_;
    int own_ = -1;  // the terminal opened again, without blocking
};

}  // namespace host
