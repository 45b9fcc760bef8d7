#pragma once

namespace host::validate {

// The exit a check's child process takes: its result told, no request to
// be had, or a copy of the process the module made, which tells nothing.
enum class ChildExit { passed, failed, noRequest, inACopy };

// The exit status a child ends with. Both ends of the channel are this
// validator's, and the parent takes a told result only from a child whose
// status agrees with it: the one place these statuses are spelled.
constexpr int childExitStatus(ChildExit end) {
    switch (end) {
        case ChildExit::passed: return 0;
        case ChildExit::failed: return 1;
        case ChildExit::noRequest: break;
        case ChildExit::inACopy: return 3;
    }
    return 2;
}

}  // namespace host::validate
