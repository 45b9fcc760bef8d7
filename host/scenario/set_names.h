#pragma once

#include <map>
#include <string>
#include <vector>

#include "pluginsdk/console_registry.h"
#include "scenario/scenario.h"

namespace host {

// The variables a scenario's `set` lines name, each with its lines, kept as
// the scenario is read so that every one is checked against the module's
// registrations before the first command plays.
class SetNames {
public:
    // Notes the command when it is a `set`.
    void note(const Command& command);
    bool any() const { return !lines_.empty(); }
    // Every `set` line whose variable the registry does not hold, in line
    // order, as "SCENARIO:LINE: message" one a line (the first
    // kShownMistakes, then how many more); empty when none.
    std::string unregistered(const std::string& scenario, const ConsoleRegistry& registry) const;

private:
    std::map<std::string, std::vector<int>, std::less<>> lines_;
};

}  // namespace host
