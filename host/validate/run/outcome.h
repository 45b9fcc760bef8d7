#pragma once

#include <string_view>

namespace host::validate {

// How one check of a validate run came out. Only the validator decides it:
// a check's child process can tell a result, never an outcome of its own.
enum class Outcome {
    passed,
    failed,    // the check ran and its promise does not hold
    crashed,   // a signal, an exception, or an end without a result
    timedOut,  // killed for running past its time limit
    skipped,   // left out by the person running validate
    notRun,    // not run, for the module it needs was refused
};

// The outcome as reports spell it: "passed", "failed", "crashed", "timed
// out", "skipped", "not run".
constexpr std::string_view outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::passed: return "passed";
        case Outcome::failed: return "failed";
        case Outcome::crashed: return "crashed";
        case Outcome::timedOut: return "timed out";
        case Outcome::skipped: return "skipped";
        case Outcome::notRun: return "not run";
    }
    return "crashed";
}

// A check that did not run, and is shown as SKIP.
constexpr bool isSkip(Outcome outcome) {
    return outcome == Outcome::skipped || outcome == Outcome::notRun;
}

// A counted failure: everything but passed and the skips.
constexpr bool isFailure(Outcome outcome) {
    return outcome != Outcome::passed && !isSkip(outcome);
}

// A failure of a check that could not finish, rather than a promise found
// broken.
constexpr bool isUnfinished(Outcome outcome) {
    return outcome == Outcome::crashed || outcome == Outcome::timedOut;
}

}  // namespace host::validate
