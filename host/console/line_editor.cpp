#include "console/line_editor.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include <unistd.h>

#include <histedit.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/terminal_reader.h"
#include "scenario/scenario.h"
#include "scenario/stop_signals.h"

namespace host {

namespace {

struct EndEditLine {
    void operator()(EditLine* e) const { el_end(e); }
};
struct EndHistory {
    void operator()(History* h) const { history_end(h); }
};

constexpr int kHistorySize = 500;

class LineEditor : public LineInput {
public:
    explicit LineEditor(CompletionSource words)
        : words_(std::move(words)),
          editor_(el_init("zanquil-host", stdin, stdout, stderr)),
          history_(history_init()) {
        if (!editor_ || !history_) throw ScenarioError("console: cannot set up line editing");
        HistEvent event;
        history(history_.get(), &event, H_SETSIZE, kHistorySize);
        history(history_.get(), &event, H_SETUNIQUE, 1);
        EditLine* e = editor_.get();
        el_set(e, EL_CLIENTDATA, this);
        el_set(e, EL_EDITOR, "emacs");
        // Restores the terminal when a signal ends the program mid-line.
        el_set(e, EL_SIGNAL, 1);
        el_set(e, EL_PROMPT, &LineEditor::prompt);
        el_set(e, EL_GETCFN, &LineEditor::readCharacter);
        el_set(e, EL_HIST, history, history_.get());
        // The wide form keeps the names it is given; the narrow one copies
        // them and never frees the copies.
        el_wset(e, EL_ADDFN, L"zanquil-complete", L"complete the word at the cursor",
                &LineEditor::complete);
        el_set(e, EL_BIND, "^I", "zanquil-complete", nullptr);
    }
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    std::optional<std::string> next() override {
        int count = 0;
        errno = 0;
        const char* got = el_gets(editor_.get(), &count);
        // Ctrl-C drops the line being typed: a fresh prompt on a line of its
        // own. Another request to stop ends the console.
        while (StopSignals::takeInterrupt()) {
            std::fputs("\n", stdout);
            count = 0;
            errno = 0;
            got = el_gets(editor_.get(), &count);
        }
        if (StopSignals::pending()) return std::nullopt;
        if (count < 0) {
            const int error = errno;
            throw ScenarioError(std::string("console: cannot read the terminal: ") +
                                (error ? std::strerror(error) : "read error"));
        }
        if (!got || count == 0) {
            // Ctrl-D: what follows starts on a line of its own.
            std::fputs("\n", stdout);
            std::fflush(stdout);
            return std::nullopt;
        }
        std::string line(got, static_cast<std::size_t>(count));
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) {
            HistEvent event;
            history(history_.get(), &event, H_ENTER, line.c_str());
        }
        return line;
    }

private:
    static LineEditor& of(EditLine* e) {
        void* self = nullptr;
        el_get(e, EL_CLIENTDATA, &self);
        return *static_cast<LineEditor*>(self);
    }

    // Asked at each listing, so a resized terminal gets lines that fit.
    static std::size_t terminalWidth() {
        winsize size{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
        return 80;
    }

    static char* prompt(EditLine*) { return const_cast<char*>(kPrompt); }

    // The next character typed: 1, 0 at the end, -1 on an error. libedit's
    // own reader reads again after a signal; this one gives the line up when
    // a request to stop came, so that Ctrl-C reaches the console. Bytes that
    // make no character in the locale are dropped, as libedit drops them.
    static int readCharacter(EditLine* e, wchar_t* out) {
        const TerminalReader& input = of(e).input_;
        char bytes[MB_LEN_MAX];
        std::size_t have = 0;
        for (;;) {
            char byte = 0;
            const long got = input.read(&byte, 1);
            if (got == 0) return 0;
            if (got < 0) {
                *out = L'\0';
                return -1;
            }
            if (MB_CUR_MAX == 1) {
                *out = static_cast<unsigned char>(byte);
                return 1;
            }
            bytes[have++] = byte;
            std::mbstate_t state{};
            const std::size_t used = std::mbrtowc(out, bytes, have, &state);
            if (used == static_cast<std::size_t>(-2) && have < sizeof bytes) continue;
            if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
                have = 0;
                continue;
            }
            return 1;
        }
    }

    static unsigned char complete(EditLine* e, int) {
        const LineInfo* line = el_line(e);
        const std::string before(line->buffer, line->cursor);
        const Completion step = host::complete(before, of(e).words_());
        if (!step.insert.empty())
            return el_insertstr(e, step.insert.c_str()) == 0 ? CC_REFRESH : CC_ERROR;
        if (step.listed.empty()) return CC_REFRESH_BEEP;
        std::string list = "\n";
        for (const std::string& line : inColumns(step.listed, terminalWidth())) list += line + "\n";
        std::fputs(list.c_str(), stdout);
        return CC_REDISPLAY;
    }

    CompletionSource words_;
    TerminalReader input_{STDIN_FILENO};
    std::unique_ptr<EditLine, EndEditLine> editor_;
    std::unique_ptr<History, EndHistory> history_;
};

}  // namespace

std::unique_ptr<LineInput> lineEditor(CompletionSource words) {
    return std::make_unique<LineEditor>(std::move(words));
}

}  // namespace host
