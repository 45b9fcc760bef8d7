/*
 * Puts a fixed array behind std::cout and writes it to descriptor 1 when it fills, on a flush and
 * on destruction. The first failed write is kept in error_ and stops later ones. Construction also
 * hooks crashes, whose handlers reach the live object through `installed` and write out its
 * pending characters. Destruction undoes all this, so two objects must not overlap.
 */
#include "cli/stdout_buffer.h"

#include "io/unique_fd.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <iostream>
#include <iterator>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace host {

namespace {

// The buffer a crash handler writes out: one at a time, as std::cout has one.
std::atomic<StdoutBuffer*> installed{nullptr};

#if defined(_WIN32)
using SignalHandler = void (*)(int);
SignalHandler previousAbort = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

// Returning is enough: abort still ends the program after its handler returns.
void onAbort(int) {
    StdoutBuffer::writeOutForCrash();
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS*) {
    StdoutBuffer::writeOutForCrash();
    return EXCEPTION_CONTINUE_SEARCH;
}

void catchCrashes(std::unique_ptr<char[]>&) {
    previousAbort = std::signal(SIGABRT, onAbort);
    previousFilter = SetUnhandledExceptionFilter(onUnhandledException);
}

void releaseCrashes(std::unique_ptr<char[]>&) {
    SetUnhandledExceptionFilter(previousFilter);
    std::signal(SIGABRT, previousAbort);
}
#else
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
struct sigaction previousActions[std::size(kFatalSignals)];
constexpr std::size_t kCrashStackBytes = std::size_t{64} * 1024;

void onFatalSignal(int signal, siginfo_t* info, void*) {
    const int errorBefore = errno;
    StdoutBuffer::writeOutForCrash();
    // The action before ours takes the signal: a fault comes again as the
    // handler returns; one that was sent is sent again.
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == signal) sigaction(signal, &previousActions[i], nullptr);
    // A si_code of 0 or less marks a signal that was sent, as by abort, which no instruction would
    // repeat. The signal is blocked while its handler runs, so the raise takes effect on return.
    if (info->si_code <= 0) raise(signal);
    errno = errorBefore;
}

void catchCrashes(std::unique_ptr<char[]>& crashStack) {
    // A stack of its own, for a module that overflowed the stack, unless
    // one is set already (a sanitizer's).
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        crashStack = std::make_unique<char[]>(kCrashStackBytes);
        stack_t ours{};
        ours.ss_sp = crashStack.get();
        ours.ss_size = kCrashStackBytes;
        // A null crashStack tells releaseCrashes that there is no stack of ours to disable.
        if (sigaltstack(&ours, nullptr) != 0) crashStack.reset();
    }
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &action, &previousActions[i]);
}

void releaseCrashes(std::unique_ptr<char[]>& crashStack) {
    for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
        sigaction(kFatalSignals[i], &previousActions[i], nullptr);
    if (crashStack) {
        stack_t none{};
        // Disabled before it is freed, or the system would keep a pointer to freed memory.
        none.ss_flags = SS_DISABLE;
        sigaltstack(&none, nullptr);
        crashStack.reset();
    }
}
#endif

}  // namespace

StdoutBuffer::StdoutBuffer() : previous_(std::cout.rdbuf(this)) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    installed = this;
    catchCrashes(crashStack_);
}

StdoutBuffer::~StdoutBuffer() {
    // Handlers go first, so that none can write the same characters again during the drain.
    releaseCrashes(crashStack_);
    installed = nullptr;
    drain();
    std::cout.rdbuf(previous_);
}

void StdoutBuffer::writeOutForCrash() noexcept {
    // Taking the pointer lets one caller write; a second crash finds null.
    StdoutBuffer* buffer = installed.exchange(nullptr);
    if (!buffer || buffer->error_ != 0) return;
    writeAll(1, {buffer->pbase(), static_cast<std::size_t>(buffer->pptr() - buffer->pbase())});
}

bool StdoutBuffer::drain() {
    if (error_ == 0 && !writeAll(1, {pbase(), static_cast<std::size_t>(pptr() - pbase())}))
        error_ = errno != 0 ? errno : EIO;
    // What cannot be written is dropped: the run is failing already.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

// With 8192 characters held, the next one lands here: the array is written out and that character
// becomes its first. An eof argument only drains.
StdoutBuffer::int_type StdoutBuffer::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int StdoutBuffer::sync() {
    return drain() ? 0 : -1;
}

}  // namespace host
