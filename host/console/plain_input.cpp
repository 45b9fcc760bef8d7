#include <cerrno>
#include <cstring>
#include <iostream>

#include "line_input.h"
#include "line_reader.h"
#include "scenario.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace host {

namespace {

// What is there on standard input, up to `size` bytes: a pipe or terminal
// gives a line as soon as it is written, where a buffered read would wait for
// the whole chunk.
std::size_t readSome(char* buffer, std::size_t size) {
    for (;;) {
#if defined(_WIN32)
        const int got = _read(0, buffer, static_cast<unsigned>(size));
#else
        const ssize_t got = ::read(STDIN_FILENO, buffer, size);
#endif
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR) continue;
        throw ScenarioError(std::string("console: cannot read standard input: ") +
                            std::strerror(errno));
    }
}

class PlainInput : public LineInput {
public:
    explicit PlainInput(bool terminal) : terminal_(terminal) {
#if defined(_WIN32)
        // Text mode would end piped input at a Ctrl-Z byte; at a terminal
        // Ctrl-Z is how the input ends.
        if (!terminal_) _setmode(0, _O_BINARY);
#endif
    }

    std::optional<std::string> next() override {
        if (terminal_) std::cout << kPrompt << std::flush;
        return lines_.next();
    }

private:
    bool terminal_;
    LineReader lines_{readSome, "console"};
};

}  // namespace

std::unique_ptr<LineInput> plainInput(bool terminal) {
    return std::make_unique<PlainInput>(terminal);
}

}  // namespace host
