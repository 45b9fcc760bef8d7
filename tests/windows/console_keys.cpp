// Types keys into its own console as a keyboard would, for a program that it
// starts on that console, and ends with the program's status:
//
//   console_keys KEYS PROGRAM [ARGUMENTS...]
//
// KEYS is text with \r (Enter) and \xHH (a control key, such as \x1a for
// Ctrl-Z) escapes. A terminal that a console stands on may drop some keys
// (Wine's drops Ctrl-Z); keys written into the console itself reach the
// program's read. The program is killed, and the status is 124, when it
// has not ended within a minute.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::wstring unescaped(const std::wstring& text) {
    std::wstring keys;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 1 < text.size() && text[i + 1] == L'r') {
            keys += L'\r';
            ++i;
        } else if (text[i] == L'\\' && i + 3 < text.size() && text[i + 1] == L'x') {
            keys += static_cast<wchar_t>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            keys += text[i];
        }
    }
    return keys;
}

// A key down and up for the character, with the key and Ctrl state a
// keyboard gives it.
void addKey(std::vector<INPUT_RECORD>& records, wchar_t c) {
    WORD key = 0;
    DWORD state = 0;
    if (c == L'\r') {
        key = VK_RETURN;
    } else if (c < 0x20) {
        key = static_cast<WORD>('A' + c - 1);
        state = LEFT_CTRL_PRESSED;
    } else {
        key = static_cast<WORD>(VkKeyScanW(c) & 0xff);
    }
    for (const BOOL down : {TRUE, FALSE}) {
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent.bKeyDown = down;
        record.Event.KeyEvent.wRepeatCount = 1;
        record.Event.KeyEvent.wVirtualKeyCode = key;
        record.Event.KeyEvent.uChar.UnicodeChar = c;
        record.Event.KeyEvent.dwControlKeyState = state;
        records.push_back(record);
    }
}

std::wstring quotedArgument(const std::wstring& argument) {
    return L"\"" + argument + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: console_keys KEYS PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    std::wstring command = quotedArgument(argv[2]);
    for (int i = 3; i < argc; ++i) command += L" " + quotedArgument(argv[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "console_keys: cannot start the program: error %lu\n", GetLastError());
        return 2;
    }
    std::vector<INPUT_RECORD> records;
    for (const wchar_t c : unescaped(argv[1])) addKey(records, c);
    DWORD written = 0;
    if (!WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), records.data(),
                            static_cast<DWORD>(records.size()), &written)) {
        std::fprintf(stderr, "console_keys: cannot type into the console: error %lu\n",
                     GetLastError());
        TerminateProcess(process.hProcess, 2);
    }
    DWORD status = 124;
    if (WaitForSingleObject(process.hProcess, 60'000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &status);
    } else {
        TerminateProcess(process.hProcess, 124);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
