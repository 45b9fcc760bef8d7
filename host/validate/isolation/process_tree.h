#pragma once

#include <sys/types.h>

#include <cstddef>
#include <vector>

namespace host::validate {

// The children of every thread of the process, zombies among them.
std::vector<pid_t> childrenOf(pid_t pid);

// The processes below root (not root itself), zombies among them, as /proc
// tells them now: the children of each of its threads, theirs, and so on.
std::vector<pid_t> processesBelow(pid_t root);

// Whether the process exists and is no zombie.
bool isRunning(pid_t pid);

// The memory every process below root (not root itself) holds, as /proc
// tells it now: its resident set, and each file in memory (a memfd, a file
// of tmpfs such as /dev/shm, of hugetlbfs) that any of them holds open,
// once, whether mapped or not. A process that goes while it is read counts
// nothing.
std::size_t memoryBytesBelow(pid_t root);

}  // namespace host::validate
