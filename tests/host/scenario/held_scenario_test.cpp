// A scenario held for play: its commands come back as they were parsed, at a
// cost a command that does not grow with their number.
#include <string>

#include <gtest/gtest.h>

#include "scenario/held_scenario.h"
#include "scenario/scenario.h"

namespace {

host::HeldScenario held(const host::Scenario& scenario) {
    host::HeldScenario out(scenario.name);
    for (const host::Command& c : scenario.commands) out.add(c);
    return out;
}

}  // namespace

TEST(HeldScenario, GivesBackEveryCommandAsParsed) {
    const host::Scenario scenario = host::parseScenarioText(
        "# setup\nset znq_enable 1\n\nseqvar Name string two  words\r\nfail ArrayWrapper::Count 3\n"
        "score 4 2147483647\ngoal 1\nstatus",
        "held.match");
    const host::HeldScenario h = held(scenario);
    EXPECT_EQ(h.size(), scenario.commands.size());
    host::HeldScenario::Reader reader = h.reader();
    for (const host::Command& expected : scenario.commands) {
        const auto c = reader.next();
        ASSERT_TRUE(c) << expected.text;
        EXPECT_EQ(c->line, expected.line);
        EXPECT_EQ(c->text, expected.text);
        EXPECT_EQ(c->op, expected.op);
        EXPECT_EQ(c->variable, expected.variable);
        EXPECT_EQ(c->value, expected.value);
        EXPECT_EQ(c->sequenceValue, expected.sequenceValue);
        EXPECT_EQ(c->operation, expected.operation);
        EXPECT_EQ(c->nthCall, expected.nthCall);
        EXPECT_EQ(c->scores, expected.scores);
        EXPECT_EQ(c->side, expected.side);
    }
    EXPECT_FALSE(reader.next());
}

TEST(HeldScenario, ACommandLongerThanABlockIsHeldWhole) {
    // With "seqvar A string " and its line number, a byte beyond a block.
    const std::string words(host::HeldScenario::kBlockBytes - 20, 'w');
    const host::Scenario scenario = host::parseScenarioText(
        "start\nseqvar A string " + words + "\nseqvar B string " + words + "\nstatus", "long");
    const host::HeldScenario h = held(scenario);
    host::HeldScenario::Reader reader = h.reader();
    for (const host::Command& expected : scenario.commands) {
        const auto c = reader.next();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->line, expected.line);
        EXPECT_EQ(c->sequenceValue, expected.sequenceValue);
    }
    EXPECT_FALSE(reader.next());
}

// The bound docs/scenario-language.md states: a command's words and a few
// bytes, whatever their number, in blocks of one size.
TEST(HeldScenario, ACommandCostsItsWordsAndAFewBytes) {
    const host::Command score = host::parseScenarioText("score 1 1", "many").commands.at(0);
    const std::size_t each = score.text.size() + host::HeldScenario::kBytesACommand;
    for (const std::size_t count : {std::size_t{1}, std::size_t{1000}, std::size_t{300000}}) {
        host::HeldScenario h("many");
        for (std::size_t i = 0; i < count; ++i) h.add(score);
        EXPECT_LE(h.bytes(), count * each + host::HeldScenario::kBlockBytes) << count;
        EXPECT_GE(h.bytes(), count * each) << count;
    }
}
