// The rules check's alphabet and starts, its count of sequences, and that
// the first sequence it reports is a shortest one.
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "scenario/scenario.h"
#include "text_contains.h"
#include "validate/checks/check.h"
#include "validate/checks/zanquil/rules_alphabet.h"

namespace {

using host::zanquil::rulesAlphabet;
using host::zanquil::rulesStarts;

host::validate::CheckResult rulesOn(const char* module, int depth) {
    host::validate::Options options;
    options.module = module;
    options.depth = depth;
    return host::validate::runCheck(*host::validate::findCheck("rules"), options);
}

// Each length adds its own power of the alphabet's size, and the sum is taken once for every
// start. Ten symbols at depth 2 give 10 + 100 = 110 sequences per start. The empty sequence is not
// counted, so depth 0 gives 0.
std::uint64_t sequencesAt(int depth) {
    std::uint64_t total = 0, ofLength = 1;
    for (int length = 1; length <= depth; ++length) total += ofLength *= rulesAlphabet().size();
    return total * rulesStarts().size();
}

// The size is asserted before the first command is read. A failed ASSERT leaves only this helper,
// so the caller's loop still goes on to the lines after it.
void expectOneCommand(std::string_view line) {
    const host::Scenario s = host::parseScenarioText(std::string(line), "rules");
    ASSERT_EQ(s.commands.size(), 1u) << line;
    EXPECT_EQ(s.commands[0].text, line);
}

TEST(RulesCheck, EveryCommandIsOneLineOfTheScenarioLanguage) {
    for (const auto& symbol : rulesAlphabet()) expectOneCommand(symbol.line);
    for (const auto& start : rulesStarts())
        for (std::string_view line : start.setup) expectOneCommand(line);
}

TEST(RulesCheck, ItsDefaultDepthPlaysAtLeastAHundredThousandSequences) {
    // At this floor of ten symbols, depth 5 gives 111110 sequences from a single start, where
    // depth 4 gives only 11110.
    EXPECT_GE(rulesAlphabet().size(), 10u);
    EXPECT_GE(sequencesAt(host::validate::kDefaultDepth), 100000u);
}

TEST(RulesCheck, PlaysEverySequenceUpToItsDepthOnTheShippedModule) {
    for (int depth : {1, 2}) {
        const auto r = rulesOn(ZANQUIL_PLUGIN_PATH, depth);
        EXPECT_TRUE(r.passed) << r.detail;
        EXPECT_EQ(r.detail, fmt::format("{} sequences of up to {} commands over {} symbols from {} "
                                        "starting states agree",
                                        sequencesAt(depth), depth, rulesAlphabet().size(),
                                        rulesStarts().size()));
    }
}

// Deeper runs hold longer sequences that disagree too, and report the same
// shortest one. Each mutant shows only on a part of the alphabet of its own.
struct Shortest {
    const char* module;
    const char* sequence;
    // An index into rulesStarts(), so adding a start before it or reordering them calls for new
    // numbers in the cases.
    std::size_t start;
};

TEST(RulesCheck, ReportsAShortestSequenceThatDisagreesWhateverTheDepth) {
    const Shortest cases[] = {
        {FLAWED_LEAD_OF_THREE, "'set znq_overtime 1; goal 0'", 0},
        {FLAWED_GATE_ON_ANY_MARKER, "'seqvar GameInfo_Pirravel int 1; goal 0'", 0},
        {FLAWED_OVERTIME_LEAD_OF_THREE, "'score 3 1; goal 0'", 2},
    };
    for (const Shortest& c : cases) {
        // No single command may show the flaw: this is what makes the two commands expected below
        // a shortest sequence and not merely a short one.
        EXPECT_TRUE(rulesOn(c.module, 1).passed) << c.module;
        const std::string shortest =
            fmt::format("from {}, the sequence {} (2 commands, the shortest",
                        rulesStarts()[c.start].name, c.sequence);
        for (int depth : {2, 3}) {
            const auto r = rulesOn(c.module, depth);
            EXPECT_FALSE(r.passed) << c.module;
            EXPECT_CONTAINS(r.detail, shortest);
            ASSERT_TRUE(r.reproduction);
            // The reproduction begins with the start's own setup, so a start of one command gives
            // three here, not two.
            EXPECT_EQ(r.reproduction->commands.size(), rulesStarts()[c.start].setup.size() + 2);
        }
    }
}

// The page shows the alphabet and the starts as the code holds them.
TEST(RulesCheck, DocsShowTheAlphabetAndTheStarts) {
    std::ifstream in(ZANQUIL_SOURCE_DIR "/docs/validate.md");
    std::stringstream page;
    page << in.rdbuf();
    const std::string text = page.str();
    const std::size_t section = text.find("\n## The rules check\n");
    ASSERT_NE(section, std::string::npos);
    // The text runs from the heading to the end of the page, so a row of any later table that
    // opens with code is counted below as well.
    const std::string rules = text.substr(section);
    std::size_t rows = 0;
    for (std::size_t at = rules.find("\n| `"); at != std::string::npos;
         at = rules.find("\n| `", at + 1))
        ++rows;
    // The count catches a row left behind for a symbol since removed, which the loop below would
    // not notice.
    EXPECT_EQ(rows, rulesAlphabet().size());
    for (const auto& symbol : rulesAlphabet())
        EXPECT_CONTAINS(rules, fmt::format("\n| `{}` | {} |\n", symbol.line, symbol.why))
            << symbol.line;
    for (const auto& start : rulesStarts()) {
        // Builds the cell as the page writes it, each command in code marks and parted by commas.
        // A start without setup leaves the cell empty, with two spaces between its bars.
        std::string commands;
        for (std::string_view line : start.setup)
            commands += (commands.empty() ? "`" : ", `") + std::string(line) + "`";
        EXPECT_CONTAINS(rules, fmt::format("\n| {} | {} |\n", start.name, commands)) << start.name;
    }
}

}  // namespace
