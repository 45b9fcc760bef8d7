#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "pluginsdk/world.h"
#include "scenario/scenario.h"
#include "scenario/scenario_runner.h"

namespace host {

// The console's lines, one at a time, against a world with a module loaded:
// the scenario language and the console's own forms. What a line prints goes
// to the world's output; a line that fails writes "console:LINE: message" to
// `errors` and has done nothing.
class ConsoleSession {
public:
    enum class Step { done, failed, quit };

    ConsoleSession(World& world, ScenarioRunner& runner, bool echo, std::ostream& errors);

    Step handle(const std::string& line, int number);
    // A line typed at a terminal: as handle, but a line holding a control
    // character (a key the terminal passed on, such as Ctrl-D on Windows or
    // an arrow without line editing) is refused whole, never run.
    Step handleTyped(const std::string& line, int number);
    // A line the console printed: an expect line is checked against the
    // lines of the last command.
    void seen(const std::string& line);

private:
    // Runs a command of the language, its lines taken for expect lines.
    void run(const Command& command);
    // An expect line checked at once against the last command: the line it
    // holds is said, one that does not hold fails.
    void expect(const Command& expect);
    void help(const std::vector<std::string>& words);
    void consoleVariable(const std::vector<std::string>& words, int number);
    // Its value and description, as the bare NAME form shows them.
    void showVariable(const std::string& name);
    // "NAME GIVEN: held at the maximum, MAX" when a bound held the value set.
    void sayIfHeld(const std::string& name, const std::string& given);
    void echo(const std::vector<std::string>& words);
    Vocabulary vocabulary() const;

    World& world_;
    ScenarioRunner& runner_;
    bool echo_;
    std::ostream& errors_;
    const Scenario scenario_{"console", {}};
    struct Last {
        std::string command;  // as echoed
        int line = 0;
        std::vector<std::string> lines;
        std::size_t expects = 0;  // the expect lines typed after it
    };
    std::optional<Last> last_;
    bool taking_ = false;
};

}  // namespace host
