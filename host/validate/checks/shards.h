#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "validate/checks/check.h"

// A check whose work splits into shards, each played in a process of its
// own: every `shards`-th piece of its order, from the `shard`-th on. A
// shard's failure starts with its position in that order, so that the
// validator reports the first of all the shards' failures, as one process
// playing them all in order would.
namespace host::validate {

// How many shards the check is played in with up to `jobs` processes: 1
// for a check that does not split, or whose work is too small for more
// processes to pay.
unsigned shardsFor(const Check& check, const Options& options, unsigned jobs);

// A shard's failure detail, at `position` of its check's order; a
// reproducible one shows in play, and played again alone from there it
// fails the same way.
std::string atPosition(std::uint64_t position, std::string_view detail, bool reproducible);

struct Positioned {
    std::uint64_t position;
    std::string detail;
    bool reproducible;
};

// The position and the detail without it, when the detail has one.
std::optional<Positioned> positionOf(std::string_view detail);

}  // namespace host::validate
