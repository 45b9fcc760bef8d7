#include <cerrno>
#include <cstring>
#include <iostream>

#include "console/line_input.h"
#include "console/terminal_reader.h"
#include "scenario/line_reader.h"
#include "scenario/scenario.h"
#include "scenario/stop_signals.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace host {

namespace {

// Whether a Ctrl-C is pending at a terminal read that gave nothing. On
// Windows the console's control handler runs on a thread of its own, and
// may come a little after the read it cut short.
bool interruptedAtTerminal([[maybe_unused]] long got) {
#if defined(_WIN32)
    for (int wait = 0; got == 0 && wait < 10 && !StopSignals::pending(); ++wait) Sleep(10);
#endif
    return StopSignals::takeInterrupt();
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
        if (terminal_) prompt();
        return lines_.next();
    }

private:
    static void prompt() {
        std::cout << kPrompt << std::flush;
    }

    std::size_t read(char* buffer, std::size_t size) const {
        for (;;) {
            errno = 0;
            const long got = input_.read(buffer, size);
            const int error = got < 0 ? (errno != 0 ? errno : EINTR) : 0;
            // Ctrl-C at a terminal: the system dropped the line being typed;
            // a fresh prompt on a line of its own.
            if (terminal_ && (got == 0 || error == EINTR) && interruptedAtTerminal(got)) {
                std::cout << '\n';
                prompt();
                continue;
            }
            if (StopSignals::pending()) return 0;
            if (got >= 0) return static_cast<std::size_t>(got);
            if (error == EINTR) continue;
            throw ScenarioError(std::string("console: cannot read standard input: ") +
                                std::strerror(error));
        }
    }

    bool terminal_;
    // What is there on standard input, up to a buffer's size: a pipe or
    // terminal gives a line as soon as it is written, where a buffered read
    // would wait for the whole chunk.
    TerminalReader input_{0};
    LineReader lines_{[this](char* buffer, std::size_t size) { return read(buffer, size); },
                      "console"};
};

}  // namespace

std::unique_ptr<LineInput> plainInput(bool terminal) {
    return std::make_unique<PlainInput>(terminal);
}

}  // namespace host
