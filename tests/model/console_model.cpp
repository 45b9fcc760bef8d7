/*
 * Models the game's console variables as stored text, parsed afresh on every read. Writes go
 * through set, which clamps bounded variables and rewrites their text, but keeps the text of
 * unbounded ones as given. Reads and writes alike throw std::invalid_argument for a name outside
 * the table filled by the constructor.
 */
#include "console_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>

namespace model {

namespace {

// A whole text as a number, the way the host checks a bounded value.
std::optional<float> wholeNumber(const std::string& text) {
    float value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The end check refuses "5x", which parses only in part; a leading space or plus sign fails
    // too. Infinity passes and is left for set to clamp.
    if (ec != std::errc() || ptr != end || std::isnan(value)) return std::nullopt;
    return value;
}

// How the host reads a variable's text: its leading number, 0 when none.
float leadingNumber(const std::string& text) {
    // from_chars leaves this 0 in place when it finds no number or one out of range.
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

ConsoleModel::ConsoleModel()
    : vars_{{"znq_enable", {"0", true, 0, 1}},
            {"znq_stateinchat", {"0", true, 0, 1}},
            {"znq_scoretowin", {"15", true, 1, 50}},
            {"znq_overtime", {"0", true, 0, 1}},
            {"znq_overtime_resetongoal", {"0", true, 0, 1}},
            {"znq_ballgravity", {"1", false, 0, 0}}} {}

const ConsoleModel::Variable& ConsoleModel::at(const std::string& name) const {
    auto it = vars_.find(name);
    if (it == vars_.end()) throw std::invalid_argument("the model has no console variable " + name);
    return it->second;
}

bool ConsoleModel::set(const std::string& name, const std::string& value) {
    auto it = vars_.find(name);
    if (it == vars_.end()) throw std::invalid_argument("the model has no console variable " + name);
    Variable& v = it->second;
    if (!v.bounded) {
        v.text = value;
        return true;
    }
    const auto number = wholeNumber(value);
    if (!number) return false;
    // With bounds 1 to 50, "99" is stored as "50" and "015" as "15", so later reads see the
    // clamped number.
    v.text = fmt::format("{}", std::min(std::max(*number, v.min), v.max));
    return true;
}

bool ConsoleModel::boolValue(const std::string& name) const {
    // The fraction is cut off first, so a stored "0.5" counts as false.
    return intValue(name) != 0;
}

int ConsoleModel::intValue(const std::string& name) const {
    return static_cast<int>(leadingNumber(at(name).text));
}

float ConsoleModel::floatValue(const std::string& name) const {
    return leadingNumber(at(name).text);
}

}  // namespace model
