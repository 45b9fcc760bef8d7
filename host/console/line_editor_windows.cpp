#include <windows.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <string>

#include "console/line_editor.h"
#include "scenario/scenario.h"
#include "scenario/stop_signals.h"

// A Windows console's lines, read by the console itself (its own editing and
// history), with Tab completion through the wake-up on Tab that its read
// offers. Ctrl-C drops the line being typed, Ctrl-Z then Enter ends the input.
namespace host {

namespace {

// Characters asked for at a time; a longer line comes in several reads.
constexpr std::size_t kReadSize = 4096;
constexpr std::size_t kLongestLine = 1 << 20;
// The console's control handler runs on a thread of its own and may come a
// little after the read it woke up.
constexpr int kWaitForHandlerMs = 2000;

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

std::wstring wide(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        size);
    return text;
}

// Set while the console's read waits, so that a Ctrl-C or Ctrl-Break wakes
// it up: some consoles (Wine's) go on reading after the control event. The
// wake-up is a key that ends the read as Tab does, short of the line's end,
// so that the console keeps the dropped line out of its history.
constexpr wchar_t kWakeUp = L'\x1f';
std::atomic<HANDLE> readingFrom{nullptr};
std::atomic<bool> woken{false};

// Runs before the handler that turns the event into a request to stop, and
// leaves the request to it.
BOOL WINAPI wakeTheRead(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    if (const HANDLE input = readingFrom.load()) {
        woken = true;
        INPUT_RECORD wakeUp[2]{};
        for (int i = 0; i < 2; ++i) {
            wakeUp[i].EventType = KEY_EVENT;
            KEY_EVENT_RECORD& key = wakeUp[i].Event.KeyEvent;
            key.bKeyDown = i == 0;
            key.wRepeatCount = 1;
            key.uChar.UnicodeChar = kWakeUp;
        }
        DWORD written = 0;
        WriteConsoleInputW(input, wakeUp, 2, &written);
    }
    return FALSE;
}

class ConsoleEditor : public LineInput {
public:
    ConsoleEditor(HANDLE input, HANDLE output, CompletionSource words)
        : input_(input), output_(output), words_(std::move(words)) {
        SetConsoleCtrlHandler(wakeTheRead, TRUE);
    }
    ConsoleEditor(const ConsoleEditor&) = delete;
    ConsoleEditor& operator=(const ConsoleEditor&) = delete;
    ~ConsoleEditor() override { SetConsoleCtrlHandler(wakeTheRead, FALSE); }

    std::optional<std::string> next() override {
        std::wstring typed;  // the line so far, kept across a Tab
        prompt();
        for (;;) {
            std::wstring got = read(typed);
            // The rest of a line longer than a read.
            while (!got.empty() && got.back() != L'\n' && got.back() != kWakeUp &&
                   got.find(L'\t') == std::wstring::npos && !woken) {
                if (got.size() > kLongestLine)
                    throw ScenarioError("console: a line longer than 1 MiB was typed");
                const std::wstring more = read({});
                if (more.empty()) break;
                got += more;
            }
            if (woken.exchange(false) || got.empty()) {
                if (const auto stop = interrupted()) {
                    if (!*stop) return std::nullopt;
                    // Ctrl-C: the line is dropped, and what the wake-up left too.
                    FlushConsoleInputBuffer(input_);
                    freshLine();
                    prompt();
                    typed.clear();
                    continue;
                }
                if (got.empty()) return std::nullopt;
            }
            if (const std::size_t tab = got.find(L'\t'); tab != std::wstring::npos) {
                typed = completed(got.substr(0, tab), got.substr(tab + 1));
                continue;
            }
            while (!got.empty() && (got.back() == L'\n' || got.back() == L'\r')) got.pop_back();
            // Ctrl-Z first on the line ends the input, as Windows programs take it.
            if (got.starts_with(L'\x1a')) return std::nullopt;
            return utf8(got);
        }
    }

private:
    // What the console's read gives after `typed`, which it keeps at the
    // start of the line: up to a Tab, or the whole line with its end.
    std::wstring read(const std::wstring& typed) {
        std::wstring buffer = typed;
        buffer.resize(typed.size() + kReadSize);
        CONSOLE_READCONSOLE_CONTROL control{};
        control.nLength = sizeof control;
        control.nInitialChars = static_cast<ULONG>(typed.size());
        control.dwCtrlWakeupMask = (1u << L'\t') | (1u << kWakeUp);
        DWORD count = 0;
        readingFrom = input_;
        const BOOL ok = ReadConsoleW(input_, buffer.data(), static_cast<DWORD>(buffer.size()),
                                     &count, &control);
        readingFrom = nullptr;
        const DWORD error = GetLastError();
        if (!ok && error != ERROR_OPERATION_ABORTED && !StopSignals::pending() && !woken)
            throw ScenarioError("console: cannot read the console: error " + std::to_string(error));
        buffer.resize(ok ? count : 0);
        return buffer;
    }

    // After a read that a control event may have cut short: nothing when
    // none came; true for a Ctrl-C, taken; false for a request to end.
    static std::optional<bool> interrupted() {
        for (int waited = 0; !StopSignals::pending() && waited < kWaitForHandlerMs; waited += 10)
            Sleep(10);
        if (StopSignals::takeInterrupt()) return true;
        if (StopSignals::pending()) return false;
        return std::nullopt;
    }

    // The line with the completion of `before` (the text up to the Tab)
    // shown and kept; several words that fit are listed under it first.
    std::wstring completed(const std::wstring& before, const std::wstring& after) {
        const Completion step = complete(utf8(before), words_());
        std::wstring line = before + wide(step.insert) + after;
        if (!step.listed.empty()) {
            std::string list = "\n";
            for (const std::string& l : inColumns(step.listed, width())) list += l + "\n";
            std::cout << list;
            prompt();
            std::cout << utf8(line) << std::flush;
        } else {
            std::cout << step.insert << utf8(after) << std::flush;
        }
        return line;
    }

    static void prompt() { std::cout << kPrompt << std::flush; }

    // Starts a line unless the cursor is at the start of one already.
    void freshLine() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(output_, &info) || info.dwCursorPosition.X != 0)
            std::cout << '\n';
    }

    std::size_t width() const {
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (!GetConsoleScreenBufferInfo(output_, &info)) return 80;
        const int columns = info.srWindow.Right - info.srWindow.Left + 1;
        return columns > 0 ? static_cast<std::size_t>(columns) : 80;
    }

    HANDLE input_;
    HANDLE output_;
    CompletionSource words_;
};

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

std::unique_ptr<LineInput> lineEditor(CompletionSource words) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!isConsole(input) || !isConsole(output)) return nullptr;
    return std::make_unique<ConsoleEditor>(input, output, std::move(words));
}

}  // namespace host
