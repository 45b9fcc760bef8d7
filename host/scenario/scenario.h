#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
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

// What a `game` line sets up, and the main sequence a `map` line leaves; each
// lists its choices in the order of their words (kGameModes, kMapModes).
enum class GameMode { local, online, menu };
enum class MapMode { marked, unmarked, none };

struct Command {
    enum class Op {
        set,
        game,
        map,
        seqVar,
        server,
        teams,
        ball,
        players,
        start,
        spawn,
        goal,
        score,
        notify,
        unload,
        load,
        fail,
        status,
        expect
    };
    int line = 0;
    std::string text;  // the words, blank-separated, as echoed
    Op op = Op::status;
    std::string variable;                                // set, seqvar: the variable's name
    std::string value;                                   // set: the value as given
    std::variant<bool, int, std::string> sequenceValue;  // seqvar
    GameMode gameMode = GameMode::local;                 // game
    MapMode mapMode = MapMode::none;                     // map
    bool present = false;                                // server, ball: whether the game has it
    int count = 0;                // teams: sides in the team list; players: local players
    int side = 0;                 // goal: the side that scores
    std::array<int, 2> scores{};  // score: both sides' scores
    std::string operation;        // fail: "Class::operation"
    int nthCall = 1;              // fail: which call from now on throws
    // expect: the line the command before writes, as play prints it; none
    // for `expect nothing`.
    std::optional<std::string> expected;
};

struct Scenario {
    std::string name;  // as given on the command line, for messages
    std::vector<Command> commands;

    // "NAME:LINE: message" for a command of this scenario.
    std::string where(int line, const std::string& message) const;
};

// One command word of the language: how many arguments it takes, its usage
// as messages show it, and what it does, as help shows it.
struct CommandSyntax {
    const char* word;
    Command::Op op;
    int minArgs, maxArgs;
    const char* usage;
    const char* summary;
};

// Every command of the language, in the order help lists them.
std::span<const CommandSyntax> commandSyntax();
// The command of that word, or nullptr.
const CommandSyntax* findCommand(std::string_view word);

// The fixed words arguments take, read by the parser and offered by the
// console's completion. The modes' words are in their enums' order.
inline constexpr const char* kGameModes[] = {"local", "online", "menu"};
inline constexpr const char* kMapModes[] = {"marked", "unmarked", "none"};
inline constexpr const char* kSequenceTypes[] = {"bool", "int", "string"};
inline constexpr const char* kTruthWords[] = {"true", "false"};
inline constexpr const char* kPresenceWords[] = {"on", "off"};
// What `expect` takes for a command that writes no line.
inline constexpr const char* kExpectNothing = "nothing";

// The words of a line: blank-separated, '#' to the end a comment.
std::vector<std::string> splitWords(const std::string& line);
// The words one blank apart, as a command is echoed.
std::string joinWords(std::span<const std::string> words);

// A line that does not parse; what() is the message without its place.
struct LineError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};
// "WHAT (usage: USAGE)", as every line that does not fit its command says.
LineError usageError(std::string_view what, std::string_view usage);

// What a line's first word may be besides a command, for the hints of one
// that is none.
struct Vocabulary {
    // Console variables: their console form, `NAME VALUE`, is answered with
    // the scenario's, `set NAME VALUE`.
    std::vector<std::string> variables;
    // Further words a slip may have meant, suggested with the commands.
    std::vector<std::string> otherWords;
    // The variables that take only a number: a `set` of one to anything
    // else is a wrong line.
    std::vector<std::string> numbers;
};

// Parses line `number` of a scenario; nothing for a blank or comment line.
// Throws LineError.
std::optional<Command> parseLine(const std::string& line, int number,
                                 const Vocabulary& vocabulary = {});

class LineReader;
class HeldScenario;

// The most wrong lines a scenario's error lists; it counts the rest.
inline constexpr std::size_t kShownMistakes = 20;

// Reads and checks the whole scenario, giving each command to `take` in
// order until a line is wrong (then nothing plays), and every command that
// parses, wrong lines before it or not, to `note`. Throws ScenarioError, after the last line,
// listing every line that does not parse ("SCENARIO:LINE: message", one a line, the first
// kShownMistakes of them and then how many more), and the reason when the
// scenario cannot be read.
void checkScenario(LineReader& lines, const std::function<void(Command&&)>& take,
                   const Vocabulary& vocabulary = {},
                   const std::function<void(const Command&)>& note = {});
// The whole scenario, checked, as commands.
Scenario parseScenario(LineReader& lines);
// Reads the named scenario file, or standard input for "-", as bytes, and
// holds it checked for play. Throws ScenarioError, with the system's reason
// when it cannot be read.
HeldScenario readScenarioFile(const std::string& file, const Vocabulary& vocabulary = {},
                              const std::function<void(const Command&)>& note = {});
// The same for scenario text held in memory.
Scenario parseScenarioText(const std::string& text, std::string name);

}  // namespace host
