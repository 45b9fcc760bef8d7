#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace host::validate {

// Adds what a child wrote to one of its streams. A module that writes
// without end must not fill our memory: past 2 MiB only the last MiB, where
// the latest lines are, is kept, and linesCut counts the line ends of what
// went.
inline void appendKeepingTail(std::string& output, std::size_t& linesCut, const char* data,
                              std::size_t size) {
    constexpr std::size_t kKept = std::size_t{1} << 20;
    output.append(data, size);
    if (output.size() <= 2 * kKept) return;
    const auto cut = static_cast<std::ptrdiff_t>(output.size() - kKept);
    linesCut += static_cast<std::size_t>(std::count(output.begin(), output.begin() + cut, '\n'));
    output.erase(0, static_cast<std::size_t>(cut));
}

}  // namespace host::validate
