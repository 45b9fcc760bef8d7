#include "checks/shards.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "checks/check_functions.h"

namespace host::validate {

namespace {

// Fewer sequences than this to a shard, and starting its process costs more
// than playing them does, under Wine above all.
constexpr std::uint64_t kLeastPerShard = 20000;

constexpr char kMark = '@';

}  // namespace

unsigned shardsFor(const Check& check, const Options& options, unsigned jobs) {
    if (check.run != &checkRules || jobs <= 1) return 1;
    const std::uint64_t pieces = rulesSequences(options.depth) / kLeastPerShard;
    return static_cast<unsigned>(std::clamp<std::uint64_t>(pieces, 1, jobs));
}

std::string atPosition(std::uint64_t position, std::string_view detail) {
    return fmt::format("{}{} {}", kMark, position, detail);
}

std::optional<Positioned> positionOf(std::string_view detail) {
    if (!detail.starts_with(kMark)) return std::nullopt;
    const char* first = detail.data() + 1;
    const char* last = detail.data() + detail.size();
    std::uint64_t position = 0;
    const auto [end, ec] = std::from_chars(first, last, position);
    if (ec != std::errc() || end == first || end == last || *end != ' ') return std::nullopt;
    return Positioned{position, std::string(end + 1, last)};
}

}  // namespace host::validate
