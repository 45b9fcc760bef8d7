#pragma once

// The parts of runChild the platform files share.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "validate/isolation/child_process.h"

namespace host::validate {

// The child's arguments, the channel named after them when it has one.
std::vector<std::string> argumentsWithChannel(const ChildStart& start,
                                              const std::string& channelName);

// Throws unless the request fits a pipe of that many bytes, which then
// holds all of it until the child reads.
void requireRequestFits(const ChildStart& start, std::size_t pipeBytes);

// How a crash is told, by each platform's file: the signal of its wait
// status, the exception it died of.
std::string crashText(const ending::Crashed& crash);

// When the time limit runs out; none for a limit past any real run.
std::optional<std::chrono::steady_clock::time_point> deadlineAfter(double seconds);

// How often a child's memory is looked at: often enough that a module
// allocating as fast as it can gets little past its bound.
inline constexpr std::chrono::milliseconds kMemoryTick{10};

// How long a wait on the child may last before the limits are looked at
// again: to the deadline, and no longer than a memory tick while memory is
// watched; none when neither bounds it.
std::optional<std::chrono::milliseconds> waitBound(
    std::optional<std::chrono::steady_clock::time_point> deadline, bool watchingMemory);

}  // namespace host::validate
