/*
 * Tests addresses against a module's ranges by finding the first range that holds the start and
 * measuring what is left of it; ranges that touch are not joined.
 */
#include "loader/memory_range.h"

#include <algorithm>

namespace host {

namespace {

const MemoryRange* rangeOf(std::span<const MemoryRange> ranges, std::uintptr_t at) {
    const auto found = std::find_if(ranges.begin(), ranges.end(), [at](const MemoryRange& r) {
        return r.begin <= at && at < r.end;
    });
    return found == ranges.end() ? nullptr : &*found;
}

}  // namespace

bool liesWithin(std::span<const MemoryRange> ranges, const void* address, std::size_t size) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    const MemoryRange* range = rangeOf(ranges, at);
    // Compared with the bytes left, as at + size could wrap: from 0x1ff0 in a range ending at
    // 0x2000, 16 bytes fit and 17 don't.
    return range && size <= range->end - at;
}

bool textWithin(std::span<const MemoryRange> ranges, const char* text, std::size_t limit) {
    const auto at = reinterpret_cast<std::uintptr_t>(text);
    const MemoryRange* range = rangeOf(ranges, at);
    if (!range) return false;
    const std::size_t readable = std::min<std::uintptr_t>(range->end - at, limit);
    for (std::size_t i = 0; i < readable; ++i)
        if (text[i] == '\0') return true;
    return false;
}

}  // namespace host
