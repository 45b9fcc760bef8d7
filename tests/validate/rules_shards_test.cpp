// rules in shards: together they play every sequence once, the failure
// reported is the one a single process meets first, and the reproducer is
// the one it writes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scenario/scenario.h"
#include "text_contains.h"
#include "validate/checks/check.h"
#include "validate/checks/rules_play.h"
#include "validate/checks/shards.h"
#include "validate/checks/zanquil/rules_alphabet.h"
#include "validate/runner/shard_runs.h"
#include "validate/runner/validator.h"

namespace {

using host::validate::CheckRun;
using host::validate::Options;
using host::validate::Outcome;

const host::validate::Check& rules() {
    return *host::validate::findCheck("rules");
}

Options at(const char* module, int depth) {
    Options options;
    options.module = module;
    options.depth = depth;
    return options;
}

// Stands in for what a shard's process reports, so that the merge can be tested without running
// one. The detail is kept as given, with any position mark at its front.
CheckRun ran(Outcome outcome, std::string detail) {
    CheckRun run;
    run.check = &rules();
    run.outcome = outcome;
    run.detail = std::move(detail);
    return run;
}

struct MergeCase {
    const char* name;
    std::vector<CheckRun> runs;
    Outcome outcome;
    std::string detail;
    // Empty when there is no position to reproduce: on a pass, for a run without a mark, and for a
    // mark without its plus, whose position still ranks the run.
    std::optional<std::uint64_t> reproducibleAt;
};

TEST(RulesShards, MergeTheFirstFailureInTheChecksOrder) {
    using enum Outcome;
    // A mark is the sign @, a position in the check's order, and a plus if that position can be
    // reproduced. The merge strips it: of @90+ and @17+ the second wins, leaving the detail
    // "early" and position 17. In "@41 cannot finish" the plus is absent, so 41 still outranks 500
    // but gives nothing to reproduce. A failed run with no readable mark goes before the marked
    // ones, even when it stands after them in the list.
    const MergeCase cases[] = {
        {.name = "all pass",
         .runs = {ran(passed, "all agree"), ran(passed, "all agree")},
         .outcome = passed,
         .detail = "all agree",
         .reproducibleAt = std::nullopt},
        {.name = "the lowest position wins",
         .runs = {ran(passed, "x"), ran(failed, "@90+ late"), ran(failed, "@17+ early")},
         .outcome = failed,
         .detail = "early",
         .reproducibleAt = 17},
        {.name = "a shard that stopped early outranks a later disagreement",
         .runs = {ran(failed, "@500+ disagrees"), ran(failed, "@41 cannot finish")},
         .outcome = failed,
         .detail = "cannot finish",
         .reproducibleAt = std::nullopt},
        {.name = "no position: a crash beats any disagreement",
         .runs = {ran(failed, "@3+ disagrees"), ran(crashed, "signal 6")},
         .outcome = crashed,
         .detail = "signal 6",
         .reproducibleAt = std::nullopt},
        {.name = "no position: a failure without one is taken as it is",
         .runs = {ran(failed, "@3+ disagrees"), ran(failed, "used more than 8 MiB")},
         .outcome = failed,
         .detail = "used more than 8 MiB",
         .reproducibleAt = std::nullopt},
        {.name = "a timeout",
         .runs = {ran(timedOut, "timed out after 3 s"), ran(passed, "x")},
         .outcome = timedOut,
         .detail = "timed out after 3 s",
         .reproducibleAt = std::nullopt},
        {.name = "a mark that is no position is a detail like any",
         .runs = {ran(failed, "@x+ odd"), ran(failed, "@5+ disagrees")},
         .outcome = failed,
         .detail = "@x+ odd",
         .reproducibleAt = std::nullopt}};
    for (const MergeCase& c : cases) {
        const auto merged = host::validate::mergedShards(c.runs);
        EXPECT_EQ(merged.run.outcome, c.outcome) << c.name;
        EXPECT_EQ(merged.run.detail, c.detail) << c.name;
        EXPECT_EQ(merged.reproducibleAt, c.reproducibleAt) << c.name;
    }
}

TEST(RulesShards, TogetherPlayEverySequenceOnce) {
    const Options whole = at(ZANQUIL_PLUGIN_PATH, 2);
    const auto alone = host::validate::runCheck(rules(), whole);
    ASSERT_TRUE(alone.passed) << alone.detail;
    for (unsigned shards : {2u, 5u}) {
        for (unsigned shard = 0; shard < shards; ++shard) {
            Options part = whole;
            part.shard = shard;
            part.shards = shards;
            const auto r = host::validate::runCheck(rules(), part);
            EXPECT_TRUE(r.passed) << r.detail;
            // A passing shard words its detail as the whole run does, with the count of all
            // sequences and not of its own part, so merging passes needs no adding up.
            EXPECT_EQ(r.detail, alone.detail);
        }
    }
    // Shards are numbered from 0, so the last of three is 2. Number 3 has to fail: a pass would
    // vouch for sequences that no shard of that number plays.
    Options beyond = whole;
    beyond.shard = 3;
    beyond.shards = 3;
    EXPECT_FALSE(host::validate::runCheck(rules(), beyond).passed);
}

// Each shard meets a disagreement of its own; the first of them is the one
// a single process reports.
TEST(RulesShards, TheFirstOfTheShardsFailuresIsTheOneAloneMeets) {
    for (const char* module :
         {FLAWED_LEAD_OF_THREE, FLAWED_GATE_ON_ANY_MARKER, FLAWED_OVERTIME_LEAD_OF_THREE}) {
        const Options whole = at(module, 3);
        const auto alone = host::validate::runCheck(rules(), whole);
        ASSERT_FALSE(alone.passed);
        std::vector<CheckRun> runs;
        for (unsigned shard = 0; shard < 4; ++shard) {
            Options part = whole;
            part.shard = shard;
            part.shards = 4;
            const auto r = host::validate::runCheck(rules(), part);
            // Each of the four shards has to fail with a mark of its own. Were one to pass, its
            // detail would hold no position and this would show it, so the merge below really
            // chooses among four failures.
            EXPECT_TRUE(host::validate::positionOf(r.detail)) << r.detail;
            runs.push_back(ran(r.passed ? Outcome::passed : Outcome::failed, r.detail));
        }
        const auto merged = host::validate::mergedShards(runs);
        // The lone run's detail carries no mark, so this also holds the merge to stripping the one
        // it chose.
        EXPECT_EQ(merged.run.detail, alone.detail) << module;
        ASSERT_TRUE(merged.reproducibleAt);
        // Positions count from 0, so a position is also the number of sequences played before it:
        // 17 reads as "17 agreed before it".
        EXPECT_CONTAINS(alone.detail, std::to_string(*merged.reproducibleAt) + " agreed before it");
    }
}

std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Through the check's processes: the line and the reproducer are those of
// one process playing every sequence.
TEST(RulesShards, InProcessesGiveTheLineAndTheReproducerOfOne) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "rules_shards";
    // Cleared first, so that a reproducer left by an earlier run cannot pass for one written now.
    // Both runs write a rules.match, hence a folder for each.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "one");
    std::filesystem::create_directories(dir / "shards");
    const Options options = at(FLAWED_OVERTIME_LEAD_OF_THREE, 3);
    const CheckRun one =
        host::validate::runCheckInChild(rules(), options, ZANQUIL_HOST_PATH, dir / "one");
    const CheckRun shards =
        host::validate::runShards(rules(), options, 4, ZANQUIL_HOST_PATH, dir / "shards", "");
    ASSERT_EQ(one.outcome, Outcome::failed) << one.detail;
    EXPECT_EQ(shards.outcome, Outcome::failed) << shards.detail;
    const std::string mark = "; reproducer: ";
    // Keeps what stands before the reproducer's path, which differs by folder. Without the mark,
    // find gives npos and the whole text is kept, so the mark is looked for on its own below.
    const auto cut = [&](const std::string& d) { return d.substr(0, d.find(mark)); };
    EXPECT_CONTAINS(shards.detail, mark);
    EXPECT_EQ(cut(shards.detail), cut(one.detail));
    // Apart from the folder its "play it" line names.
    std::string fromShards = textOf(dir / "shards" / "rules.match");
    const std::string folder = (dir / "shards").string();
    // Asserted because replace throws when given npos as its start. Only the first mention of the
    // folder is replaced, so the reproducer may name it just once for the texts to match.
    ASSERT_NE(fromShards.find(folder), std::string::npos);
    fromShards.replace(fromShards.find(folder), folder.size(), (dir / "one").string());
    EXPECT_EQ(fromShards, textOf(dir / "one" / "rules.match"));
    // A failed ASSERT above returns before this, and the files then stay until the next run clears
    // them.
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The model over a start's commands is played once for all the runs from
// it; what a run shows is the same as when the model plays all of it.
TEST(RulesPlayer, AKnownPrefixPartsWhereTheWholeRunDoes) {
    std::vector<host::Command> symbols;
    for (const auto& s : host::zanquil::rulesAlphabet())
        symbols.push_back(host::parseScenarioText(std::string(s.line), "rules").commands.at(0));
    for (const char* module :
         {ZANQUIL_PLUGIN_PATH, FLAWED_NONE, FLAWED_LEAD_OF_THREE, FLAWED_OVERTIME_LEAD_OF_THREE}) {
        // One player serves every start and run of a module, so anything a play left behind in it
        // could show as a difference in a later one.
        host::validate::RulesPlayer player(module);
        for (const auto& start : host::zanquil::rulesStarts()) {
            std::vector<host::Command> setup;
            for (std::string_view line : start.setup)
                setup.push_back(host::parseScenarioText(std::string(line), "rules").commands.at(0));
            for (std::size_t a = 0; a < symbols.size(); ++a) {
                // The run only borrows its commands: setup and symbols are filled before any
                // address is taken and must not grow while a run points into them.
                std::vector<const host::Command*> run;
                for (const auto& c : setup) run.push_back(&c);
                run.push_back(&symbols[a]);
                // Picks one second command for each first instead of playing all pairs, spread
                // over the alphabet and the same on every run. With ten symbols, 0 is followed by
                // 1, 1 by 8 and 3 by 2.
                run.push_back(&symbols[(a * 7 + 1) % symbols.size()]);
                const auto whole = player.play(run);
                // The same commands again, now telling the player how many of the leading ones are
                // the start's own.
                const auto known = player.play(run, setup.size());
                // Asserted before either is read: past this line both hold a disagreement or
                // neither does, and with neither there is nothing more to compare.
                ASSERT_EQ(whole.has_value(), known.has_value()) << module << ": " << a;
                if (!whole) continue;
                EXPECT_EQ(whole->command, known->command);
                EXPECT_EQ(whole->expected, known->expected);
                EXPECT_EQ(whole->came, known->came);
                EXPECT_EQ(whole->what, known->what);
            }
        }
    }
}

}  // namespace
