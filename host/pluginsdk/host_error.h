#pragma once

#include <stdexcept>

namespace host {

// A plain failure of the host or of a scenario command, reported to the user.
struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace host
