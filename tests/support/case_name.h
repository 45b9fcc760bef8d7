#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>

// A text as a case's name: gtest takes letters, digits and '_' only, so any
// other character becomes '_'.
inline std::string asCaseName(std::string_view text) {
    std::string name(text);
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// A case's name: its own `name`. A test whose cases name themselves otherwise
// gives its case type a caseNameOf of its own, found beside the type.
template <class Case>
std::string caseNameOf(const Case& c) {
    return asCaseName(c.name);
}

// A case of ::testing::Combine: its parts' names, joined by '_'.
template <class... Parts>
std::string caseNameOf(const std::tuple<Parts...>& parts) {
    return std::apply(
        [](const auto&... part) {
            std::string joined;
            std::size_t index = 0;
            ((joined += (index++ == 0 ? "" : "_") + caseNameOf(part)), ...);
            return joined;
        },
        parts);
}

// A parameterised suite's name for each case, as in
// INSTANTIATE_TEST_SUITE_P(Suite, Test, ::testing::ValuesIn(kCases), caseName).
inline constexpr auto caseName = [](const auto& info) { return caseNameOf(info.param); };
