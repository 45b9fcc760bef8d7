#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "validate/checks/options.h"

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

}  // namespace host::validate
