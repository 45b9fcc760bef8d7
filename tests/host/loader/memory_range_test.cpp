// What the loader asks of a record's pointers before it reads them: that
// they lie within one readable range of the module, a text with its zero.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "loader/memory_range.h"

namespace {

using host::MemoryRange;

// Two ranges over one buffer with a gap between them: [0, 8) and [12, 20).
struct Buffer {
    std::array<char, 20> bytes{};
    std::vector<MemoryRange> ranges() const {
        const auto at = [this](std::size_t i) {
            return reinterpret_cast<std::uintptr_t>(bytes.data()) + i;
        };
        return {{at(0), at(8)}, {at(12), at(20)}};
    }
    const char* at(std::size_t i) const { return bytes.data() + i; }
};

}  // namespace

TEST(MemoryRange, ASpanLiesWithinOneRange) {
    const Buffer b;
    const auto ranges = b.ranges();
    EXPECT_TRUE(host::liesWithin(ranges, b.at(0), 8));
    EXPECT_TRUE(host::liesWithin(ranges, b.at(12), 8));
    EXPECT_FALSE(host::liesWithin(ranges, b.at(0), 9));   // past the first's end
    EXPECT_FALSE(host::liesWithin(ranges, b.at(4), 12));  // across the gap
    EXPECT_FALSE(host::liesWithin(ranges, b.at(9), 1));   // in the gap
    EXPECT_FALSE(host::liesWithin(ranges, reinterpret_cast<const void*>(0x10), 1));
    EXPECT_FALSE(host::liesWithin({}, b.at(0), 1));
}

TEST(MemoryRange, ATextNeedsItsZeroWithinTheSameRangeAndTheLimit) {
    Buffer b;
    b.bytes.fill('x');
    const auto ranges = b.ranges();
    // No zero before the first range ends, though one follows past the gap.
    b.bytes[14] = '\0';
    EXPECT_FALSE(host::textWithin(ranges, b.at(2), 100));
    EXPECT_TRUE(host::textWithin(ranges, b.at(12), 100));
    EXPECT_FALSE(host::textWithin(ranges, b.at(10), 100));  // starts in the gap
    // The zero as the range's last byte, and the limit counted to it.
    b.bytes[7] = '\0';
    EXPECT_TRUE(host::textWithin(ranges, b.at(2), 6));
    EXPECT_FALSE(host::textWithin(ranges, b.at(2), 5));
    EXPECT_TRUE(host::textWithin(ranges, b.at(7), 1));  // the empty text
    EXPECT_FALSE(host::textWithin(ranges, nullptr, 100));
}
