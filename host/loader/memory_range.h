#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace host {

// A stretch of a module's memory that may be read: [begin, end).
struct MemoryRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// Whether the `size` bytes at `address` lie within one of the ranges.
bool liesWithin(std::span<const MemoryRange> ranges, const void* address, std::size_t size);

// Whether `text` is a zero-terminated text whose zero is among its first
// `limit` bytes, all within one of the ranges. Reads no byte outside it.
bool textWithin(std::span<const MemoryRange> ranges, const char* text, std::size_t limit);

}  // namespace host
