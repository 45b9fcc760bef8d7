/*
 * Decides how many processes a check is spread over, and writes and reads back the position at the
 * front of a failure's text; positionOf undoes what atPosition writes.
 */
#include "validate/checks/shards.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "validate/checks/check_functions.h"

namespace host::validate {

namespace {

// Fewer sequences than this to a shard, and starting its process costs more
// than playing them does, under Wine above all.
constexpr std::uint64_t kLeastPerShard = 20000;

constexpr char kMark = '@';
constexpr char kReproducible = '+';

}  // namespace

unsigned shardsFor(const Check& check, const Options& options, unsigned jobs) {
    if (check.run != &checkRules || jobs <= 1) return 1;
    const std::uint64_t pieces = rulesSequences(options.depth) / kLeastPerShard;
    // With 8 jobs, 50000 sequences give 2 shards, while 10000 divide to 0, which the clamp lifts
    // to 1. Jobs is at least 2 here, so the bounds are in order.
    return static_cast<unsigned>(std::clamp<std::uint64_t>(pieces, 1, jobs));
}

std::string atPosition(std::uint64_t position, std::string_view detail, bool reproducible) {
    return fmt::format("{}{}{} {}", kMark, position, reproducible ? "+" : "", detail);
}

std::optional<Positioned> positionOf(std::string_view detail) {
    if (!detail.starts_with(kMark)) return std::nullopt;
    const char* first = detail.data() + 1;
    const char* last = detail.data() + detail.size();
    std::uint64_t position = 0;
    auto [end, ec] = std::from_chars(first, last, position);
    if (ec != std::errc() || end == first) return std::nullopt;
    const bool reproducible = end != last && *end == kReproducible;
    if (reproducible) ++end;
    // The space must follow: "@12+ text" gives 12, reproducible and "text", while "@12text" counts
    // as having no position.
    if (end == last || *end != ' ') return std::nullopt;
    return Positioned{position, std::string(end + 1, last), reproducible};
}

}  // namespace host::validate
