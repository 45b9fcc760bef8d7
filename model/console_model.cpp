/*
 * Keeps six console variables as text, the way the host does, and converts that text on each read.
 * Writing parses the value, refuses what is not a number and clamps a bounded variable, so the
 * readers find numeric text.
 */
#include "model/console_model.h"

#include <algorithm>
#include <stdexcept>

// The host's own reading and writing of a number text: that is the host's
// business.
#include "pluginsdk/number_text.h"

namespace model {

ConsoleModel::ConsoleModel()
    : vars_{{"znq_enable", "0", true, 0, 1},
            {"znq_stateinchat", "0", true, 0, 1},
            {"znq_scoretowin", "15", true, 1, 50},
            {"znq_overtime", "0", true, 0, 1},
            {"znq_overtime_resetongoal", "0", true, 0, 1},
            {"znq_ballgravity", "1", false, 0, 0}} {}

const ConsoleModel::Variable& ConsoleModel::at(std::string_view name) const {
    for (const Variable& v : vars_)
        if (v.name == name) return v;
    throw std::invalid_argument("the model has no console variable " + std::string(name));
}

ConsoleModel::Variable& ConsoleModel::at(std::string_view name) {
    // Casting const away is sound here, as this overload runs only on a non-const model.
    return const_cast<Variable&>(static_cast<const ConsoleModel&>(*this).at(name));
}

bool ConsoleModel::set(std::string_view name, const std::string& value) {
    Variable& v = at(name);
    // Every variable holds a number; a bounded one is held within its bounds.
    const auto number = host::wholeNumber(value);
    // This comes before the test for bounds, so the unbounded variable refuses such text too.
    if (!number) return false;
    if (!v.bounded) {
        // An unbounded value keeps its text exactly as given.
        v.text = value;
        return true;
    }
    // Setting znq_scoretowin to 80 stores the text for 50.
    v.text = host::numberText(std::min(std::max(*number, v.min), v.max));
    return true;
}

bool ConsoleModel::boolValue(std::string_view name) const {
    return host::boolOfText(at(name).text);
}

int ConsoleModel::intValue(std::string_view name) const {
    return host::intOfText(at(name).text);
}

float ConsoleModel::floatValue(std::string_view name) const {
    return host::floatOfText(at(name).text);
}

}  // namespace model
