#include <windows.h>

#include "validate/isolation/starting_process.h"

namespace host::validate {

namespace {

LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

// An exception no one handled, on any thread, ends the process at once with
// its code, so that its status says it crashed even when the check's result
// is already given; a debugger started for it (Wine starts its own) would
// leave the process to end as the other threads have it, with status 0
// among others.
LONG WINAPI endWithTheException(EXCEPTION_POINTERS* exception) {
    if (previousFilter) previousFilter(exception);
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

// Windows has no fork: a process of the module's is never this one.
StartingProcess::StartingProcess() : id_(GetCurrentProcessId()) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    // Once a process: in one, every check notes it again.
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(endWithTheException);
    if (previous != endWithTheException) previousFilter = previous;
}
StartingProcess::~StartingProcess() = default;
bool StartingProcess::isThis() const {
    return GetCurrentProcessId() == id_;
}
void StartingProcess::endFromCopy() const {}

}  // namespace host::validate
