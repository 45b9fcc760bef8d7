#pragma once

#include <memory>

namespace host {

// SIGINT and SIGTERM (on Windows also Ctrl-C and Ctrl-Break at the console)
// turned, while an object of this class lives, into a request to stop that
// a run takes where it is safe to: at the end of the command it runs, so
// that its output ends with a whole line and the module is unloaded. A
// second signal of the same kind while the first is still pending ends the
// program at once, as the signal would have, for a module that never
// returns. One object at a time; the handlers before it are restored.
class StopSignals {
public:
    StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    ~StopSignals();

    // The signal that asked to stop, 0 while none has.
    static int pending();
    // Forgets a pending SIGINT and says whether there was one: at a
    // terminal, Ctrl-C drops the line being typed and the console goes on.
    static bool takeInterrupt();
    // Waits until `fd` has something to read (or its end or an error), and
    // says so; false when a request to stop is pending instead. The wait
    // sees a signal that came just before it, which a read could miss. On
    // Windows, where no signal cuts a read short, it waits for nothing.
    static bool waitForInput(int fd);

private:
    // What the system needs undone at the end: the handlers before, and on
    // Linux the pipe that wakes a wait (stop_signals_posix.cpp, _windows.cpp).
    struct Installed;
    std::unique_ptr<Installed> installed_;
};

}  // namespace host
