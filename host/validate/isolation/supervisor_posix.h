#pragma once

// The supervisor of a check's child on Linux, forked from this process: it
// starts the child, waits for its end or this process's word, ends
// everything below it and reports how the child ended.
#include <sys/types.h>

#include <array>

namespace host::validate {

// The descriptors a run gives its supervisor, which keeps them at 3, 4, ...
// in this order; the supervisor gives the child those it needs.
struct Given {
    enum : int {
        lifeline,  // readable, or closed, once this process wants the end
        report,    // the supervisor's report of the end
        null,
        out,
        err,
        request,  // the channel's ends
        result,
        count,
    };
};
constexpr int supervisorFd(int given) {
    return 3 + given;
}
inline constexpr int kFirstFree = supervisorFd(Given::count);
// The channel's ends in the child.
inline constexpr int kChildRequest = 3;
inline constexpr int kChildResult = 4;

// What the supervisor reports when it is done.
struct Report {
    enum Kind : int { ended, killed, notStarted } kind = killed;
    int value = 0;    // the child's wait status, or the errno of its start
    pid_t child = 0;  // its number, once started
};

// The descriptors of Given, as this process has them.
using GivenFds = std::array<int, Given::count>;

// In the process just forked: places the descriptors, starts the child
// and supervises it. Only SIGKILL ends it before it has reported.
[[noreturn]] void becomeSupervisor(const char* file, char* const argv[], const GivenFds& fds);

}  // namespace host::validate
