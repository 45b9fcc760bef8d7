#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>

namespace host::validate {

// What a look at the memory of the processes below a root found.
struct MemoryCount {
    std::size_t bytes = 0;
    // Some process below would not let itself be read (its descriptors,
    // its mappings, a file on a mount no table shows): over any bound.
    bool unreadable = false;
    // Stopped before every process was read: at the time given, or once
    // past the bound.
    bool cut = false;
};

// The memory every process below root (not root itself) holds, as /proc
// tells it now: its resident set, and each file of a memory file system
// (tmpfs, ramfs, hugetlbfs, devtmpfs, memfd, shared anonymous memory) that
// any of them holds open or maps, once. A file is only ever looked at once
// its mount is known to be one of those, so a file system that never
// answers is never entered. Stops once past `bound` or at `until`. A
// process that goes while it is read counts nothing.
MemoryCount countMemoryBelow(pid_t root, std::size_t bound,
                             std::optional<std::chrono::steady_clock::time_point> until);

// The most descriptors a check's process may hold, which a plugin never
// comes near: each is read in every look, and a look at 250 processes of
// 20,000 took 13 s.
inline constexpr unsigned long kDescriptorLimit = 4096;

// Lowers this process's descriptor limit, soft and hard, to
// kDescriptorLimit, where it is higher; async-signal-safe, for a child
// between fork and exec.
void limitDescriptors();

// Whether the processes below root hold more than bound: also when they
// cannot all be read.
bool overMemory(const MemoryCount& count, std::size_t bound);

}  // namespace host::validate
