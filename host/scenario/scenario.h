#pragma once

#include <array>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

// The scenario language of zanquil-host: one command a line, words separated
// by blanks, '#' to the end of the line a comment.
namespace host {

// A scenario that does not parse or a command that fails while playing;
// what() reads "SCENARIO:LINE: message".
struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Command {
    enum class Op {
        Set,
        Game,
        Map,
        SeqVar,
        Server,
        Teams,
        Ball,
        Players,
        Start,
        Spawn,
        Goal,
        Score,
        Notify,
        Unload,
        Load,
        Fail,
        Status
    };
    int line = 0;
    std::string text;  // the words, blank-separated, as echoed
    Op op = Op::Status;
    std::string variable;                                // set, seqvar: the variable's name
    std::string value;                                   // set: the value as given
    std::variant<bool, int, std::string> sequenceValue;  // seqvar
    std::string mode;             // game: local|online|menu; map: marked|unmarked|none
    bool present = false;         // server, ball: whether the game has it
    int count = 0;                // teams: sides in the team list; players: local players
    int side = 0;                 // goal: the side that scores
    std::array<int, 2> scores{};  // score: both sides' scores
    std::string operation;        // fail: "Class::operation"
    int nthCall = 1;              // fail: which call from now on throws
};

struct Scenario {
    std::string name;  // as given on the command line, for messages
    std::vector<Command> commands;

    // "NAME:LINE: message" for a command of this scenario.
    std::string where(int line, const std::string& message) const;
};

class LineReader;

// Reads and checks the whole scenario; throws ScenarioError at the first
// line that does not parse or when it cannot be read.
Scenario parseScenario(LineReader& lines);
// Reads the named scenario file, or standard input for "-", as bytes.
// Throws ScenarioError, with the system's reason when it cannot be read.
Scenario readScenarioFile(const std::string& file);
// The same for scenario text held in memory.
Scenario parseScenarioText(const std::string& text, std::string name);

}  // namespace host
