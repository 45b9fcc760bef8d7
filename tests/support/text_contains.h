#pragma once

#include <string_view>

#include <gtest/gtest.h>

// EXPECT_CONTAINS(text, part) and its kin: whether a text holds a part (a
// text or a character). On failure they show the whole text and the part it
// lacks, or holds when it should not.
#define EXPECT_CONTAINS(text, part) EXPECT_PRED_FORMAT2(holdsPart, text, part)
#define ASSERT_CONTAINS(text, part) ASSERT_PRED_FORMAT2(holdsPart, text, part)
#define EXPECT_NOT_CONTAINS(text, part) EXPECT_PRED_FORMAT2(lacksPart, text, part)

template <typename Part>
::testing::AssertionResult textHolds(bool expected, const char* textExpression,
                                     const char* partExpression, std::string_view text,
                                     const Part& part) {
    if ((text.find(part) != std::string_view::npos) == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "Expected: " << textExpression << (expected ? " holds " : " does not hold ")
           << partExpression << "\n  The part: " << ::testing::PrintToString(part)
           << "\n  The text: " << ::testing::PrintToString(text);
}

template <typename Part>
::testing::AssertionResult holdsPart(const char* textExpression, const char* partExpression,
                                     std::string_view text, const Part& part) {
    return textHolds(true, textExpression, partExpression, text, part);
}

template <typename Part>
::testing::AssertionResult lacksPart(const char* textExpression, const char* partExpression,
                                     std::string_view text, const Part& part) {
    return textHolds(false, textExpression, partExpression, text, part);
}
