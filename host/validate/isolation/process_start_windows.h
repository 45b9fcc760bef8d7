#pragma once

// Starting a process on Windows, as the validator's processes start.
#include <windows.h>

namespace host::validate {

// Wine now and then fails CreateProcess with ERROR_INTERNAL_ERROR while
// many processes start at once: such a start is tried again, a few times,
// before it counts as failed. Any other failure is at once.
inline BOOL createProcessTried(const wchar_t* program, wchar_t* commandLine, BOOL inherit,
                               DWORD flags, STARTUPINFOW* startup, PROCESS_INFORMATION* info) {
    constexpr int kTries = 3;
    for (int tried = 1;; ++tried) {
        if (CreateProcessW(program, commandLine, nullptr, nullptr, inherit, flags, nullptr, nullptr,
                           startup, info))
            return TRUE;
        if (GetLastError() != ERROR_INTERNAL_ERROR || tried == kTries) return FALSE;
        Sleep(50 * tried);
    }
}

}  // namespace host::validate
