#pragma once

namespace host::validate {

// How a check's child process ends: its result told, no request to be had,
// or a copy of the process the module made, which tells nothing.
enum class ChildEnd { passed, failed, noRequest, inACopy };

// The exit status a child ends with. Both ends of the channel are this
// validator's, and the parent takes a told result only from a child whose
// status agrees with it: the one place these statuses are spelled.
constexpr int childExitStatus(ChildEnd end) {
    switch (end) {
        case ChildEnd::passed: return 0;
        case ChildEnd::failed: return 1;
        case ChildEnd::noRequest: break;
        case ChildEnd::inACopy: return 3;
    }
    return 2;
}

}  // namespace host::validate
