// The child's end of the channel on Windows: two pipe handles it inherits.
// rand_s, the C run-time's door to the system's random source, is declared
// only on request.
#define _CRT_RAND_S  // NOLINT(bugprone-reserved-identifier): the C run-time names it
#include <stdlib.h>

#include "validate/channel/child_channel.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>

#include <fmt/format.h>

namespace host::validate {

namespace {

HANDLE asHandle(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

// Wine gives a process it starts the Unix descriptors of its standard input
// and output from the handles it is given, but its standard error (2) from
// the process that started it: a module's raw Linux writes to 2, and Wine's
// own messages, would reach the validator's standard error as they are.
// Under Wine, 2 becomes the captured standard output, escaped as it is.
void unixErrorsToOutput() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return;
    constexpr long kDup2 = 33, kStdout = 1, kStderr = 2;
    long result = 0;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(kDup2), "D"(kStdout), "S"(kStderr)
                 : "rcx", "r11", "memory");
}

}  // namespace

std::string newSecret() {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        unsigned int word = 0;
        if (rand_s(&word) != 0)
            throw std::runtime_error("cannot read random bytes from the system");
        out += fmt::format("{:08x}", word);
    }
    return out;
}

ChildChannel::ChildChannel(const std::string& name) {
    unsigned long long request = 0, result = 0;
    char end = 0;
    DWORD flags = 0;
    if (std::sscanf(name.c_str(), "%llu,%llu%c", &request, &result, &end) != 2 ||
        !GetHandleInformation(asHandle(static_cast<std::intptr_t>(request)), &flags) ||
        !GetHandleInformation(asHandle(static_cast<std::intptr_t>(result)), &flags))
        throw std::runtime_error("'" + name + "' names no channel of a validator");
    request_ = static_cast<std::intptr_t>(request);
    result_ = static_cast<std::intptr_t>(result);
    unixErrorsToOutput();
    // Whatever the module starts has no business with either end.
    SetHandleInformation(asHandle(request_), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(asHandle(result_), HANDLE_FLAG_INHERIT, 0);
}

ChildChannel::~ChildChannel() {
    if (request_ != -1) CloseHandle(asHandle(request_));
    if (result_ != -1) CloseHandle(asHandle(result_));
}

std::string ChildChannel::readRequest() {
    std::string out;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(asHandle(request_), buffer, sizeof buffer, &got, nullptr) && got > 0)
        out.append(buffer, got);
    CloseHandle(asHandle(request_));
    request_ = -1;
    return out;
}

bool ChildChannel::write(std::string_view text) {
    while (!text.empty()) {
        DWORD put = 0;
        if (!WriteFile(asHandle(result_), text.data(), static_cast<DWORD>(text.size()), &put,
                       nullptr) ||
            put == 0)
            return false;
        text.remove_prefix(put);
    }
    return true;
}

}  // namespace host::validate
