// The seeded random driver: long random sequences through the module and the
// model, compared after every step.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <gtest/gtest.h>

#include "model/agreement.h"
#include "model/rules_model.h"
#include "scenario/scenario.h"

namespace {

constexpr std::size_t kSteps = 2000;
constexpr std::uint64_t kSeeds = 40;

class RandomSequence : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(RandomSequence, ModuleAgreesWithModel) {
    const auto seed = GetParam();
    const model::Sequence steps = model::randomSequence(seed, kSteps);
    ASSERT_EQ(steps.size(), kSteps);
    const auto mismatch = model::firstMismatch(steps, ZANQUIL_MODULE_PATH);
    if (mismatch) {
        FAIL() << model::describe("seed " + std::to_string(seed), steps, ZANQUIL_MODULE_PATH);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSequence, ::testing::Range<std::uint64_t>(1, kSeeds + 1));

// The driver's sequences take the game to the ends of the score range, so
// module and model are compared there too: a side at the largest score, a
// lead as wide as the range, a goal refused past the largest.
TEST(RandomSequences, ReachTheEndsOfTheScoreRange) {
    constexpr int kLargest = std::numeric_limits<int>::max();
    int largest = 0, widestLeads = 0, refusedGoals = 0;
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
        model::RulesModel rules;
        for (const auto& step : model::randomSequence(seed, kSteps)) {
            const host::Command c = host::parseScenarioText(step, "step").commands.at(0);
            const auto lines = rules.apply(c);
            const int s0 = rules.score(0), s1 = rules.score(1);
            largest += s0 == kLargest || s1 == kLargest;
            widestLeads += std::llabs(std::int64_t{s0} - std::int64_t{s1}) == kLargest;
            refusedGoals += c.op == host::Command::Op::goal &&
                            lines == std::vector<std::string>{model::kRefused};
        }
    }
    EXPECT_GT(largest, 0);
    EXPECT_GT(widestLeads, 0);
    EXPECT_GT(refusedGoals, 0);
}

}  // namespace
