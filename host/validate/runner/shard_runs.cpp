/*
 * Plays one check as several child processes at once and folds their runs into a single CheckRun.
 * runShards starts a child for each shard, stores the runs by shard index and lets mergedShards
 * choose the one to report. When that is a failure with a reproducible position and a reproducer
 * folder is given, the check is played once more, alone, from that position.
 */
#include "validate/runner/shard_runs.h"

#include <chrono>
#include <optional>

#include "validate/checks/shards.h"
#include "validate/runner/side_by_side.h"
#include "validate/runner/validator.h"

namespace host::validate {

namespace {

// The failure at the first position, and where it is, if any.
struct First {
    std::size_t shard;
    Positioned at;
};

}  // namespace

MergedRun mergedShards(std::vector<CheckRun> runs) {
    std::optional<First> first;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        CheckRun& run = runs[i];
        if (run.outcome == Outcome::passed) continue;
        std::optional<Positioned> at =
            run.outcome == Outcome::failed ? positionOf(run.detail) : std::nullopt;
        if (!at) return {std::move(run), std::nullopt};
        // Failures at positions 40, 12 and 30 in shards 0, 1 and 2 leave shard 1 with position 12;
        // on a tie the lower shard stays.
        if (!first || at->position < first->at.position) first = First{i, std::move(*at)};
    }
    // With no runs at all, at(0) throws instead of reading past the end.
    if (!first) return {std::move(runs.at(0)), std::nullopt};
    CheckRun& run = runs[first->shard];
    run.detail = std::move(first->at.detail);
    return {std::move(run),
            first->at.reproducible ? std::optional(first->at.position) : std::nullopt};
}

CheckRun runShards(const Check& check, const Options& options, unsigned shards,
                   const std::filesystem::path& program, const std::filesystem::path& reproDir,
                   const std::string& startedAs) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<CheckRun> runs(shards);
    runSideBySide<CheckRun>(
        shards, shards,
        [&](std::size_t i) {
            Options shard = options;
            shard.shard = static_cast<unsigned>(i);
            shard.shards = shards;
            return runCheckInChild(check, shard, program, {}, startedAs);
        },
        [&](std::size_t i, CheckRun& run) { runs[i] = std::move(run); });
    MergedRun merged = mergedShards(std::move(runs));
    // A shard's disagreement is played again from where it lies, alone, so
    // that its reproducer is the one a single process would have written.
    if (merged.reproducibleAt && !reproDir.empty()) {
        Options alone = options;
        alone.firstPosition = *merged.reproducibleAt;
        CheckRun again = runCheckInChild(check, alone, program, reproDir, startedAs);
        // The replay's detail may end with the reproducer's path, so only its beginning is
        // compared.
        if (again.outcome == Outcome::failed && again.detail.starts_with(merged.run.detail))
            merged.run = std::move(again);
        else
            merged.run.detail += "; no reproducer: played again alone, it did not fail so";
    }
    // Replaces the chosen run's own time with that of the whole, replay included.
    merged.run.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return std::move(merged.run);
}

}  // namespace host::validate
