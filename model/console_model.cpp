#include "model/console_model.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

// The host's own reading of a number text: that is the host's business.
#include "pluginsdk/number_text.h"

namespace model {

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
    // Every variable holds a number; a bounded one is held within its bounds.
    const auto number = host::wholeNumber(value);
    if (!number) return false;
    if (!v.bounded) {
        v.text = value;
        return true;
    }
    v.text = fmt::format("{}", std::min(std::max(*number, v.min), v.max));
    return true;
}

bool ConsoleModel::boolValue(const std::string& name) const {
    return host::boolOfText(at(name).text);
}

int ConsoleModel::intValue(const std::string& name) const {
    return host::intOfText(at(name).text);
}

float ConsoleModel::floatValue(const std::string& name) const {
    return host::floatOfText(at(name).text);
}

}  // namespace model
