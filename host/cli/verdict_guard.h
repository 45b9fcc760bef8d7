#pragma once

// A validator its own checks cannot end with a status that reads as
// success. On Windows a check's process can open the validator, which runs
// as the same user, and end it with status 0 (Wine gives a check's process
// no token of lower integrity that would keep it from that). So `validate`
// there runs as a small parent of the validator: the validator tells it its
// status over a pipe of their own at its very end, and the parent exits
// with that status only when the validator's own agrees; a validator ended
// before it said so ends the run as failed.
#include <optional>

namespace host::cli {

#if defined(_WIN32)
// In the parent: starts the validator, this program with the same command
// line, waits for it and gives the status to exit with. In the validator
// (which the parent marks): nothing, and the run goes on here.
std::optional<int> guardValidator();
// In the validator: tells the parent its status, last of all.
void tellVerdict(int status);
#else
// Elsewhere the checks' system-call filter keeps them from the validator.
inline std::optional<int> guardValidator() {
    return std::nullopt;
}
inline void tellVerdict(int) {}
#endif

}  // namespace host::cli
