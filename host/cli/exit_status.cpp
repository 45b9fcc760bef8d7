#include "cli/exit_status.h"

namespace host::cli {

namespace {

constexpr int kSucceeded = 0;
constexpr int kModuleFailed = 1;   // the module cannot be loaded
constexpr int kChecksFailed = 1;   // validate: a check failed
constexpr int kInputFailed = 2;    // input that does not parse, cannot be read, or fails
constexpr int kUsageFailed = 2;    // a command line that does not parse
constexpr int kOutputFailed = 3;   // standard output, or a report, cannot be written
constexpr int kPromiseBroken = 4;  // play: the module broke a promise the validator checks
constexpr int kNothingRan = 5;     // validate: the choice of checks left none to run

// A run stopped by a signal ends with the status a shell gives a program
// the signal ended.
constexpr int stoppedBy(int signal) {
    return 128 + signal;
}

}  // namespace

int exitStatus(ParseEnd end) {
    return end == ParseEnd::help ? kSucceeded : kUsageFailed;
}

int exitStatus(const RunEnd& end) {
    switch (end.kind) {
        case RunEnd::Kind::finished: return kSucceeded;
        case RunEnd::Kind::moduleFailed: return kModuleFailed;
        case RunEnd::Kind::scenarioFailed: return kInputFailed;
        case RunEnd::Kind::stopped: return stoppedBy(end.signal);
        case RunEnd::Kind::promiseBroken: return kPromiseBroken;
    }
    return kInputFailed;
}

int exitStatus(validate::Verdict verdict) {
    switch (verdict) {
        case validate::Verdict::allPassed: return kSucceeded;
        case validate::Verdict::someFailed: return kChecksFailed;
        case validate::Verdict::moduleRefused: return kModuleFailed;
        case validate::Verdict::nothingRan: return kNothingRan;
        case validate::Verdict::reportUnwritten: return kOutputFailed;
    }
    return kChecksFailed;
}

// The child's statuses are the validator's own, read back by its parent.
int exitStatus(validate::ChildExit end) {
    return validate::childExitStatus(end);
}

int exitStatus(OutputLost) {
    return kOutputFailed;
}

}  // namespace host::cli
