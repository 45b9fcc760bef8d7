#pragma once

#include <map>
#include <string>

// The host's side of the plugin's six console variables, as the model needs
// it: the text each holds, how a new value is bounded on the way in and how
// the text reads back as bool, int or float. This mirrors the simulated host
// (it is the host's business, not the plugin's); the plugin is never asked.
namespace model {

class ConsoleModel {
public:
    // The six variables at their defaults, with their bounds.
    ConsoleModel();

    // As the host's `set`: false when the host refuses the value (a bounded
    // variable given something that is not a number), the old text kept.
    bool set(const std::string& name, const std::string& value);

    bool boolValue(const std::string& name) const;
    int intValue(const std::string& name) const;
    float floatValue(const std::string& name) const;

private:
    struct Variable {
        std::string text;
        bool bounded;
        float min, max;
    };
    const Variable& at(const std::string& name) const;
    std::map<std::string, Variable> vars_;
};

}  // namespace model
