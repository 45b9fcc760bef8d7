#pragma once

namespace host {

// How a run of scenario commands against a module ended, as play and the
// console tell it; the command line makes the exit status of it.
struct RunEnd {
    enum class Kind {
        finished,        // every command ran, or the person quit
        moduleFailed,    // the module could not be loaded
        scenarioFailed,  // the input could not be read or parsed, or a command failed
        stopped,         // a request to stop ended it between two commands
        promiseBroken,   // every command ran, and the module broke a promise play shows
    };
    Kind kind = Kind::finished;
    int signal = 0;  // the signal that asked to stop, for stopped

    static RunEnd stoppedBy(int signal) { return {Kind::stopped, signal}; }
};

}  // namespace host
