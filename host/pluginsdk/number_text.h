#pragma once

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

namespace host {

struct NumberPrefix {
    float value;
    std::size_t length;  // characters of the text the number takes
};

// The decimal number a console variable's text starts with, if any. A number
// beyond a float's range becomes the nearest float there is: infinity or zero,
// with its sign.
// A leading '+' is part of the number, as a leading '-' is.
inline std::optional<NumberPrefix> numberPrefix(const std::string& text) {
    const bool plus = text.starts_with('+') && !text.starts_with("+-");
    const char* begin = text.data() + (plus ? 1 : 0);
    float value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value);
    const auto length = static_cast<std::size_t>(ptr - text.data());
    if (ec == std::errc()) return NumberPrefix{value, length};
    if (ec != std::errc::result_out_of_range) return std::nullopt;
    // The text is a well-formed number; strtod tells which way it left the range.
    const std::string number = text.substr(0, length);
    const double wide = std::strtod(number.c_str(), nullptr);
    const float magnitude = std::abs(wide) > 1.0 ? INFINITY : 0.0f;
    return NumberPrefix{wide < 0 ? -magnitude : magnitude, length};
}

// A whole text that is a number, the way a bounded variable must be set. NaN
// is refused: it would pass both bounds unchanged.
inline std::optional<float> wholeNumber(const std::string& text) {
    const auto number = numberPrefix(text);
    if (!number || number->length != text.size() || std::isnan(number->value)) return std::nullopt;
    return number->value;
}

// A whole number that a float holds exactly (below 2^24) and not -0: its
// shortest text, as a number is written back, is that of the int, which is
// far cheaper to make.
inline bool smallWhole(float value) {
    constexpr float kExact = 16777216.0f;
    return std::abs(value) < kExact && std::trunc(value) == value &&
           !(value == 0 && std::signbit(value));
}

// A number as a variable's text holds it once set: its shortest text, made
// as an int's where that is the same text.
inline std::string numberText(float value) {
    return smallWhole(value) ? std::to_string(static_cast<int>(value)) : fmt::to_string(value);
}

// How a variable's text reads as a float: its leading number, 0 when none.
inline float floatOfText(const std::string& text) {
    const auto number = numberPrefix(text);
    return number ? number->value : 0.0f;
}

// As an int: the float truncated, held within an int's range (NaN reads 0).
inline int intOfText(const std::string& text) {
    const float value = floatOfText(text);
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// As a bool: the int is not 0.
inline bool boolOfText(const std::string& text) {
    return intOfText(text) != 0;
}

}  // namespace host
