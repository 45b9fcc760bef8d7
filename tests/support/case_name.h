#pragma once

#include <string>

// A parameterised suite's name for each case: the case's own `name`, as in
// INSTANTIATE_TEST_SUITE_P(Suite, Test, ::testing::ValuesIn(kCases), caseName).
inline constexpr auto caseName = [](const auto& info) { return std::string(info.param.name); };
