#pragma once

#include <sys/types.h>

#include <vector>

namespace host::validate {

// The children of every thread of the process, zombies among them.
std::vector<pid_t> childrenOf(pid_t pid);

// The processes below root (not root itself), zombies among them, as /proc
// tells them now: the children of each of its threads, theirs, and so on.
std::vector<pid_t> processesBelow(pid_t root);

// Whether the process exists and is no zombie.
bool isRunning(pid_t pid);

}  // namespace host::validate
