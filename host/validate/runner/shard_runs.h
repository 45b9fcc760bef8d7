#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "validate/checks/check.h"
#include "validate/run/check_run.h"

// A check played in shards (checks/shards.h), each a check process of its
// own under the same bounds, side by side, and reported as one run.
namespace host::validate {

// Plays the check in `shards` child processes of program; a failure that
// shows in play is played again alone for its reproducer in reproDir.
// Throws std::runtime_error when a child cannot be started.
CheckRun runShards(const Check& check, const Options& options, unsigned shards,
                   const std::filesystem::path& program, const std::filesystem::path& reproDir,
                   const std::string& startedAs);

// The shards' runs, in shard order, as one: the first that ended with no
// place in the check's order (a crash, a time or memory bound, an error);
// else the failure at the first position, which every other shard played
// past; else the first shard's pass, which says what all of them played.
// The position is that failure's, when it is one that shows in play.
struct MergedRun {
    CheckRun run;
    std::optional<std::uint64_t> reproducibleAt;
};
MergedRun mergedShards(std::vector<CheckRun> runs);

}  // namespace host::validate
