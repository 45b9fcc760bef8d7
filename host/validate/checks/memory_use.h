#pragma once

#include <cstddef>
#include <string>

namespace host::validate {

// The process's memory as well as this platform and build can tell it: the
// heap in use where the allocator says so, else the resident or private set.
struct MemoryUse {
    std::size_t bytes = 0;
    const char* measure = "";   // what bytes counts
    std::size_t tolerance = 0;  // growth that is noise for that measure
};

MemoryUse memoryInUse();

}  // namespace host::validate
