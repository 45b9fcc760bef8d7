#pragma once

#include <cstddef>
#include <string>

namespace host::validate {

// Adds what a child wrote to one of its streams. A module that writes
// without end must not fill our memory: past 2 MiB only the last MiB, where
// the latest lines are, is kept.
inline void appendKeepingTail(std::string& output, const char* data, std::size_t size) {
    constexpr std::size_t kKept = std::size_t{1} << 20;
    output.append(data, size);
    if (output.size() > 2 * kKept) output.erase(0, output.size() - kKept);
}

}  // namespace host::validate
