#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The system calls no plugin needs, taken from a check's process before it
// opens the module: namespaces, mounts, tracing or reading other processes,
// signals to the validator, its supervisor or a process group, detaching
// from the supervisor, kernel extensions. docs/validate.md lists them.
namespace host::validate {

// What starts a refused call's record on the channel.
inline constexpr std::string_view kRefusedMarker = "zanquil-validate-refused ";

// Filters this process and every process it starts, for good: a refused
// call fails with EPERM (clone3 with ENOSYS, so that the C library falls
// back to clone, which the filter can read) and, but for clone3, leaves a
// record line on `record`, the channel's result end, for the validator.
// Throws std::runtime_error when the system takes no filter. On Windows it
// does nothing.
void filterSystemCalls(std::intptr_t record);

// The call the first record in what the channel carried names, as
// "unshare(CLONE_NEWUSER|CLONE_NEWPID)", if any record is there.
std::optional<std::string> refusedCall(std::string_view told);

}  // namespace host::validate
