#pragma once

#include <cstdint>

namespace host::validate {

// The process a check started in, noted before the module is opened. A
// module may fork, let its copy carry on with the check and end the first
// process as it likes, with status 0 among others; the copy then must
// neither give the check's result nor be taken for the validator.
class StartingProcess {
public:
    StartingProcess();
    StartingProcess(const StartingProcess&) = delete;
    StartingProcess& operator=(const StartingProcess&) = delete;
    // Not trivial where the process is held by a descriptor, which it closes.
    ~StartingProcess();  // NOLINT(performance-trivially-destructible)

    // Whether this is still the process that noted it.
    bool isThis() const;
    // From a copy: ends the process that noted it by SIGKILL, so that its
    // status says it did not finish, whatever the module would end it with.
    // Where the system cannot name that process safely (it may be gone and
    // its number reused), only while it is this one's parent.
    void endFromCopy() const;

private:
    std::uint64_t id_ = 0;
    int handle_ = -1;  // a descriptor of the process, where the system has one
};

}  // namespace host::validate
