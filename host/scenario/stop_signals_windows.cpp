// The requests to stop on Windows: the C run-time's signals and the
// console's Ctrl-C and Ctrl-Break.
#include "scenario/stop_signals.h"

#include <windows.h>

#include <csignal>

#include "scenario/stop_request.h"

namespace host {

namespace {

extern "C" void onSignal(int signal) {
    requestStop(signal);
    // The C run-time resets the handler at each signal.
    std::signal(signal, onSignal);
}

// Ctrl-C asks as SIGINT does, Ctrl-Break as SIGTERM; the handler runs on a
// thread of its own, and TRUE keeps the process alive.
BOOL WINAPI onConsoleControl(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT: requestStop(SIGINT); return TRUE;
        case CTRL_BREAK_EVENT: requestStop(SIGTERM); return TRUE;
        default: return FALSE;
    }
}

}  // namespace

struct StopSignals::Installed {
    using Handler = void (*)(int);
    Handler previousInterrupt = nullptr;
    Handler previousTerminate = nullptr;
};

StopSignals::StopSignals() : installed_(std::make_unique<Installed>()) {
    clearStopRequest();
    installed_->previousInterrupt = std::signal(SIGINT, onSignal);
    installed_->previousTerminate = std::signal(SIGTERM, onSignal);
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
}

StopSignals::~StopSignals() {
    SetConsoleCtrlHandler(onConsoleControl, FALSE);
    std::signal(SIGINT, installed_->previousInterrupt);
    std::signal(SIGTERM, installed_->previousTerminate);
}

// No signal cuts a read short here: there is nothing to wait for.
bool StopSignals::waitForInput(int) {
    return true;
}

}  // namespace host
