#include "cli/verdict_guard.h"

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>

#include "cli/exit_status.h"
#include "validate/isolation/handle_windows.h"
#include "validate/isolation/process_start_windows.h"

namespace host::cli {

namespace {

// Names the validator's end of the pipe, inherited, in its environment.
constexpr const wchar_t* kVerdictHandle = L"ZANQUIL_VERDICT_HANDLE";

// The validator's end, once it has taken it from its environment.
HANDLE verdictEnd = nullptr;

int failedToStart(const char* what) {
    std::fprintf(stderr, "zanquil-host: cannot %s to run the validator under (error %lu)\n", what,
                 GetLastError());
    return exitStatus(validate::Verdict::someFailed);
}

// What the validator said its status was, if it said it.
std::optional<unsigned long> toldStatus(HANDLE pipe) {
    char text[32] = {};
    DWORD available = 0, got = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0 ||
        !ReadFile(pipe, text, sizeof text - 1, &got, nullptr))
        return std::nullopt;
    unsigned long status = 0;
    char end = 0;
    if (std::sscanf(text, "status %lu%c", &status, &end) != 2 || end != '\n') return std::nullopt;
    return status;
}

// Starts this program again as the validator, its end of the pipe and the
// standard handles inherited.
bool startValidator(HANDLE writeEnd, PROCESS_INFORMATION& info) {
    SetEnvironmentVariableW(kVerdictHandle,
                            std::to_wstring(reinterpret_cast<std::uintptr_t>(writeEnd)).c_str());
    std::wstring program(32768, L'\0');
    program.resize(GetModuleFileNameW(nullptr, program.data(), 32768));
    std::wstring commandLine = GetCommandLineW();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
        SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    return validate::createProcessTried(program.c_str(), commandLine.data(), TRUE, 0, &startup,
                                        &info);
}

// Ends every process the validator is the parent of, now that it has ended:
// a check's process it was starting when a check ended it (which Wine can
// leave stuck before it runs, out of any job), and one a module started
// with the validator named as its parent, out of the check's job. The
// validator's number is exact while its handle is held.
void endChildrenOf(DWORD validator) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ParentProcessID != validator) continue;
        const validate::Handle child(OpenProcess(PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
        if (child.h) TerminateProcess(child.h, 1);
    }
    CloseHandle(snapshot);
}

}  // namespace

std::optional<int> guardValidator() {
    wchar_t named[32] = {};
    if (GetEnvironmentVariableW(kVerdictHandle, named, 32) > 0) {
        verdictEnd = reinterpret_cast<HANDLE>(std::wcstoull(named, nullptr, 10));
        SetEnvironmentVariableW(kVerdictHandle, nullptr);
        // No process of a check gets it.
        SetHandleInformation(verdictEnd, HANDLE_FLAG_INHERIT, 0);
        return std::nullopt;
    }
    validate::Handle readEnd, writeEnd, process, thread;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    if (!CreatePipe(&readEnd.h, &writeEnd.h, &inherit, 0)) return failedToStart("make a pipe");
    SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);
    PROCESS_INFORMATION info{};
    if (!startValidator(writeEnd.h, info)) return failedToStart("start this program again");
    process.h = info.hProcess;
    thread.h = info.hThread;
    writeEnd.reset();
    WaitForSingleObject(process.h, INFINITE);
    endChildrenOf(info.dwProcessId);
    DWORD code = 0;
    GetExitCodeProcess(process.h, &code);
    const std::optional<unsigned long> told = toldStatus(readEnd.h);
    // Any status but 0 reads as no pass already: a crash of the validator's
    // own, with --in-process, keeps its code.
    if ((told && *told == code) || (!told && code != 0)) return static_cast<int>(code);
    std::fprintf(stderr,
                 "zanquil-host: the validator ended with exit status %lu before it gave its "
                 "verdict; a check's process may have ended it, and the run is no pass\n",
                 code);
    return exitStatus(validate::Verdict::someFailed);
}

void tellVerdict(int status) {
    if (!verdictEnd) return;
    const std::string text = "status " + std::to_string(status) + "\n";
    DWORD put = 0;
    WriteFile(verdictEnd, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
    CloseHandle(verdictEnd);
    verdictEnd = nullptr;
}

}  // namespace host::cli
