#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "checks/check.h"

namespace host::validate {

// What a check's child process is told, privately over its channel, before
// it opens the module: the secret its result must carry, the check, and
// the parent's own options.
struct ChildRequest {
    std::string secret;
    std::string check;
    Options options;
    std::filesystem::path reproDir;  // where a failure's reproducer goes, when not empty
    std::string startedAs;           // the path zanquil-host was started by, for it

    bool operator==(const ChildRequest&) const = default;
};

// The request as the channel carries it, and back. Every option goes
// through one list of fields, so a new one reaches the child without a
// second place to spell it.
std::string writeRequest(const ChildRequest& request);
// Throws std::runtime_error on a text that writeRequest did not write.
ChildRequest readRequest(std::string_view text);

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
