#pragma once

#include <ostream>
#include <string>

#include "scenario.h"
#include "scenario_runner.h"
#include "world.h"

namespace host {

// The console's lines, one at a time, against a world with a module loaded:
// the scenario language and the console's own forms. What a line prints goes
// to the world's output; a line that fails writes "console:LINE: message" to
// `errors` and has done nothing.
class ConsoleSession {
public:
    enum class Step { Done, Failed, Quit };

    ConsoleSession(World& world, ScenarioRunner& runner, bool echo, std::ostream& errors);

    Step handle(const std::string& line, int number);
    // A line typed at a terminal: as handle, but a line holding a control
    // character (a key the terminal passed on, such as Ctrl-D on Windows or
    // an arrow without line editing) is refused whole, never run.
    Step handleTyped(const std::string& line, int number);

private:
    void help(const std::vector<std::string>& words);
    void consoleVariable(const std::vector<std::string>& words, int number);
    // Its value and description, as the bare NAME form shows them.
    void showVariable(const std::string& name);
    // "NAME GIVEN: held at the maximum, MAX" when a bound held the value set.
    void sayIfHeld(const std::string& name, const std::string& given);
    void echo(const std::vector<std::string>& words);

    World& world_;
    ScenarioRunner& runner_;
    bool echo_;
    std::ostream& errors_;
    const Scenario scenario_{"console", {}};
};

}  // namespace host
