#pragma once

#include <string>
#include <string_view>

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
    bool set(std::string_view name, const std::string& value);

    bool boolValue(std::string_view name) const;
    int intValue(std::string_view name) const;
    float floatValue(std::string_view name) const;

private:
    struct Variable {
        std::string_view name;
        std::string text;
        bool bounded;
        float min, max;
    };
    const Variable& at(std::string_view name) const;
    Variable& at(std::string_view name);
    // Six, looked up by name: a model is copied for every sequence a check
    // plays, so they are not a map's nodes.
    Variable vars_[6];
};

}  // namespace model
