// The seeded random driver: long random sequences through the module and the
// model, compared after every step.
#include <gtest/gtest.h>

#include "agreement.h"

namespace {

constexpr std::size_t kSteps = 2000;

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

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSequence, ::testing::Range<std::uint64_t>(1, 41));

}  // namespace
