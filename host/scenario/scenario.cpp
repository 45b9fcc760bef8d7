/*
 * Turns scenario text into checked commands. checkScenario pulls lines from the reader and gives
 * each to parseLine, which splits it into words, looks the first up in kSyntax and has
 * parseCommand or parseExpect fill a Command. ExpectOrder then judges where an expect line stands.
 * A wrong line throws LineError, which checkScenario places and gathers in Mistakes, so one
 * ScenarioError at the end can list them together. Commands reach the caller one by one until the
 * first mistake.
 */
#include "scenario/scenario.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#include "pluginsdk/nearest_names.h"
#include "pluginsdk/number_text.h"
#include "pluginsdk/quoted.h"
#include "pluginsdk/world.h"
#include "scenario/line_reader.h"

namespace host {

namespace {

using Op = Command::Op;

// The argument limits are checked before parseCommand reads words, so minArgs must cover every
// index its case uses unconditionally: seqvar needs 3 because words[3] is read for each type. The
// 1 << 20 entries let free text run to 1048576 words.
constexpr CommandSyntax kSyntax[] = {
    {"set", Op::set, 2, 2, "set NAME VALUE", "set a registered console variable"},
    {"game", Op::game, 1, 1, "game local|online|menu", "a local game, an online game, or no game"},
    {"map", Op::map, 1, 1, "map marked|unmarked|none",
     "a main sequence with the marker true, one without the marker, or none"},
    {"seqvar", Op::seqVar, 3, 1 << 20,
     "seqvar NAME bool true|false, seqvar NAME int N or seqvar NAME string TEXT",
     "add or replace a main-sequence variable"},
    {"server", Op::server, 1, 1, "server on|off",
     "whether a server game event exists (scores are kept either way)"},
    {"teams", Op::teams, 1, 1, "teams 0|1|2", "how many of the two sides the team list holds"},
    {"ball", Op::ball, 1, 1, "ball on|off", "whether the server has a ball"},
    {"players", Op::players, 1, 1, "players N",
     "local player controllers (0 to 64), each notified of every goal"},
    {"start", Op::start, 0, 0, "start", "both scores to 0, then the match-start event"},
    {"spawn", Op::spawn, 0, 0, "spawn",
     "a new ball (when the server has one), then the ball-spawn event"},
    {"goal", Op::goal, 1, 1, "goal 0|1",
     "that side scores, then the goal event once per local player"},
    {"score", Op::score, 2, 2, "score A B", "set both scores, no event"},
    {"notify", Op::notify, 0, 0, "notify",
     "the goal event once per local player, scores unchanged"},
    {"unload", Op::unload, 0, 0, "unload", "the host's unload sequence"},
    {"load", Op::load, 0, 0, "load", "the host's load sequence"},
    {"fail", Op::fail, 1, 2, "fail OPERATION [N]",
     "the Nth call from now on of that host operation throws; see zanquil-host operations"},
    {"status", Op::status, 0, 0, "status", "print the score and the phase"},
    {"expect", Op::expect, 1, 1 << 20, "expect LINE|nothing",
     "a line the command before writes, in order; play checks them"},
};

constexpr int kMostPlayers = 64;

// Reads the arguments of one line for parseCommand. Index 0 is the command word, so the first
// argument is 1. Indexes aren't checked here: the argument count must have been. It only refers to
// the syntax and words, which must outlive it.
struct LineParser {
    const CommandSyntax& syntax;
    const std::vector<std::string>& words;

    [[noreturn]] void fail(const std::string& what) const { throw usageError(what, syntax.usage); }

    int integer(std::size_t i, int lo, int hi, const char* what) const {
        const std::string& w = words[i];
        int value = 0;
        auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
        // The number must fill the word: for "12x" the parse stops at the x, short of the end, and
        // is refused. A leading plus is refused too, and a number too big for int sets ec.
        if (ec != std::errc() || ptr != w.data() + w.size() || value < lo || value > hi) {
            fail(std::string(what) + " " + quoted(w) + " is not a whole number from " +
                 std::to_string(lo) + " to " + std::to_string(hi));
        }
        return value;
    }

    std::string oneOf(std::size_t i, std::span<const char* const> choices) const {
        for (const char* c : choices)
            if (words[i] == c) return words[i];
        // fail doesn't return, so the function needs no value after it.
        fail(quoted(words[i]) + " is not one of the choices");
    }

    bool onOff(std::size_t i) const { return oneOf(i, kPresenceWords) == "on"; }

    // The choice as the enum that lists `choices` in the same order.
    template <typename Choice>
    Choice choice(std::size_t i, std::span<const char* const> choices) const {
        // oneOf throws for a word outside the list, so the search below finds one and its offset
        // is a valid enum value: "online" is at 1 in kGameModes, which is GameMode::online.
        const std::string word = oneOf(i, choices);
        const auto at =
            std::find_if(choices.begin(), choices.end(), [&](const char* c) { return word == c; });
        return static_cast<Choice>(at - choices.begin());
    }
};

// A first word that is no command: a console form in a scenario is
// answered with the scenario's form, a slip with what it likely meant.
LineError unknownCommand(const std::vector<std::string>& words, const Vocabulary& vocabulary) {
    const std::string& word = words[0];
    const std::string unknown = "unknown command " + quoted(word);
    const auto& variables = vocabulary.variables;
    if (std::find(variables.begin(), variables.end(), word) != variables.end()) {
        // With exactly two words the hint repeats the value given, so `NAME 5` is answered with
        // `set NAME 5`; with any other count it shows the placeholder VALUE.
        const std::string value = words.size() == 2 ? words[1] : "VALUE";
        return LineError(unknown + "; use " + quoted("set " + word + " " + value) +
                         " in a scenario");
    }
    // These views borrow from kSyntax and the vocabulary, both of which outlive the call.
    std::vector<std::string_view> meant;
    for (const CommandSyntax& c : kSyntax) meant.emplace_back(c.word);
    meant.insert(meant.end(), vocabulary.otherWords.begin(), vocabulary.otherWords.end());
    const std::string hint = didYouMean(word, meant);
    return LineError(hint.empty() ? unknown : unknown + "; " + hint);
}

// A value that a variable taking only numbers would refuse as the line plays.
void checkSetValue(const Command& c, const Vocabulary& vocabulary) {
    const auto& numbers = vocabulary.numbers;
    // A variable not listed as a number takes any value here, so with the default empty vocabulary
    // this check passes everything.
    if (std::find(numbers.begin(), numbers.end(), c.variable) == numbers.end()) return;
    if (!wholeNumber(c.value))
        throw LineError("console variable " + shown(c.variable) + " takes a number, not " +
                        quoted(c.value));
}

// Fills only the fields its op uses and leaves the others at their defaults; line and text are set
// by parseLine. The words must not be empty.
Command parseCommand(const std::vector<std::string>& words, const Vocabulary& vocabulary) {
    const CommandSyntax* syntax = findCommand(words[0]);
    if (!syntax) throw unknownCommand(words, vocabulary);
    const LineParser p{*syntax, words};
    // The command word doesn't count: `score 1 2` is three words and two arguments.
    const int args = static_cast<int>(words.size()) - 1;
    if (args < syntax->minArgs || args > syntax->maxArgs) p.fail("wrong number of arguments");

    Command c;
    c.op = syntax->op;
    constexpr int kIntMin = std::numeric_limits<int>::min();
    constexpr int kIntMax = std::numeric_limits<int>::max();
    switch (c.op) {
        case Op::set:
            c.variable = words[1];
            c.value = words[2];
            checkSetValue(c, vocabulary);
            break;
        case Op::game: c.gameMode = p.choice<GameMode>(1, kGameModes); break;
        case Op::map: c.mapMode = p.choice<MapMode>(1, kMapModes); break;
        case Op::seqVar: {
            c.variable = words[1];
            const std::string type = p.oneOf(2, kSequenceTypes);
            // Text may be several words and is rejoined with single blanks, so wider gaps in the
            // line shrink to one.
            if (type == "string") {
                c.sequenceValue = joinWords(std::span(words).subspan(3));
            } else if (args != 3) {
                p.fail("wrong number of arguments");
            } else if (type == "bool") {
                // The comparison yields a bool, so the variant holds a bool rather than the word;
                // the int branch likewise stores an int.
                c.sequenceValue = p.oneOf(3, kTruthWords) == "true";
            } else {
                c.sequenceValue = p.integer(3, kIntMin, kIntMax, "value");
            }
            break;
        }
        case Op::server:
        case Op::ball: c.present = p.onOff(1); break;
        case Op::teams: c.count = p.integer(1, 0, 2, "team count"); break;
        case Op::players: c.count = p.integer(1, 0, kMostPlayers, "player count"); break;
        case Op::goal: c.side = p.integer(1, 0, 1, "side"); break;
        case Op::score:
            // No side of a match has fewer than 0 goals.
            c.scores[0] = p.integer(1, 0, kIntMax, "score");
            c.scores[1] = p.integer(2, 0, kIntMax, "score");
            break;
        case Op::fail: {
            c.operation = words[1];
            // Checked while parsing, so a mistyped operation is a wrong line of the scenario and
            // not a failure halfway through play.
            if (!World::isOperation(c.operation)) {
                const std::string hint = didYouMean(c.operation, World::operations());
                p.fail(quoted(c.operation) + " is no host operation" +
                       (hint.empty() ? "" : "; " + hint));
            }
            // Without N the very next call is the one that throws; an N of 0 or less is refused.
            c.nthCall = args == 2 ? p.integer(2, 1, kIntMax, "call number") : 1;
            break;
        }
        // Commands without arguments have nothing more to fill, and the table has already refused
        // extra words after them.
        default: break;
    }
    return c;
}

// An expect line takes the rest of its line as it stands, '#' and blanks
// included: the line it expects is play's, which a comment cannot cut.
// `expect nothing` is the one exception.
Command parseExpect(const std::string& line, const std::vector<std::string>& words,
                    const CommandSyntax& syntax) {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const std::size_t word = line.find_first_not_of(kBlanks);
    // Searches the raw line, as splitWords has already cut its words at '#'. In "  expect  a # b"
    // the word starts at 2, the search goes on from 8 and finds the a at 10, so the expected line
    // is "a # b". Trailing blanks stay part of it.
    const std::size_t rest = line.find_first_not_of(kBlanks, word + std::strlen(syntax.word));
    if (rest == std::string::npos || line[rest] == '#')
        throw usageError("nothing after expect: give the line the command writes, or 'nothing'",
                         syntax.usage);
    Command c;
    // `expect nothing # why` splits into two words and leaves expected empty, while `expect
    // nothing more` has three and expects that very text.
    c.op = Op::expect;
    // No line play prints reads "nothing": the word may take a comment.
    if (words.size() != 2 || words[1] != kExpectNothing) c.expected = line.substr(rest);
    c.text = std::string(syntax.word) + " " + line.substr(rest);
    return c;
}

}  // namespace

std::string Scenario::where(int line, const std::string& message) const {
    return name + ":" + std::to_string(line) + ": " + message;
}

LineError usageError(std::string_view what, std::string_view usage) {
    return LineError(std::string(what) + " (usage: " + std::string(usage) + ")");
}

std::span<const CommandSyntax> commandSyntax() {
    return kSyntax;
}

const CommandSyntax* findCommand(std::string_view word) {
    // The match is exact, case included, so "Set" is no command.
    const auto* syntax = std::find_if(std::begin(kSyntax), std::end(kSyntax),
                                      [&](const CommandSyntax& s) { return word == s.word; });
    return syntax == std::end(kSyntax) ? nullptr : syntax;
}

std::vector<std::string> splitWords(const std::string& line) {
    // The blanks a stream's words part at in the "C" locale.
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    // Without a '#', find gives npos and substr keeps the whole line. The cut falls inside a word
    // too: "a#b" gives the one word "a".
    const std::string_view text = std::string_view(line).substr(0, line.find('#'));
    std::vector<std::string> words;
    for (std::size_t at = text.find_first_not_of(kBlanks); at != std::string_view::npos;) {
        // The last word may have no blank after it; the npos is then clamped to the end of the
        // text, from where the next search finds nothing and ends the loop.
        const std::size_t end = std::min(text.find_first_of(kBlanks, at), text.size());
        words.emplace_back(text.substr(at, end - at));
        at = text.find_first_not_of(kBlanks, end);
    }
    return words;
}

std::string joinWords(std::span<const std::string> words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) text += (i == 0 ? "" : " ") + words[i];
    return text;
}

std::optional<Command> parseLine(const std::string& line, int number,
                                 const Vocabulary& vocabulary) {
    const auto words = splitWords(line);
    if (words.empty()) return std::nullopt;
    // expect is taken aside before parseCommand because it needs the line as written, not the
    // words.
    if (const CommandSyntax* syntax = findCommand(words[0]); syntax && syntax->op == Op::expect) {
        Command c = parseExpect(line, words, *syntax);
        c.line = number;
        return c;
    }
    Command c = parseCommand(words, vocabulary);
    c.line = number;
    // Rebuilt from the words, so the echo drops the comment and extra blanks.
    c.text = joinWords(words);
    return c;
}

namespace {

// The wrong lines of a scenario, as its error lists them.
class Mistakes {
public:
    // Keeps a reference, so the name must outlive this object; checkScenario declares its Scenario
    // first for that.
    explicit Mistakes(const std::string& name) : name_(name) {}

    void add(const std::string& message) {
        // The count goes on past the limit: with 23 wrong lines the text holds 20, and throwAny
        // adds that 3 more aren't shown.
        if (++count_ <= kShownMistakes) text_ += (text_.empty() ? "" : "\n") + message;
    }
    bool none() const { return count_ == 0; }
    void throwAny() const {
        if (count_ == 0) return;
        std::string text = text_;
        if (count_ > kShownMistakes)
            text += "\n" + name_ + ": " + std::to_string(count_ - kShownMistakes) +
                    " more wrong lines not shown";
        throw ScenarioError(text);
    }

private:
    const std::string& name_;
    std::string text_;
    std::size_t count_ = 0;
};

// Where an expect line may stand: after a command, and `expect nothing`
// alone among the expect lines of its command.
class ExpectOrder {
public:
    // The mistake the line makes where it stands, if any.
    std::optional<std::string> place(const Command& c) {
        // Any other command opens a new group of expect lines and forgets what the last one had.
        if (c.op != Op::expect) {
            afterCommand_ = true;
            expects_ = 0;
            nothing_ = false;
            return std::nullopt;
        }
        if (!afterCommand_)
            return "expect before any command: it says what the command before it writes";
        const bool nothing = !c.expected;
        // Refuses both orders: a further expect after `expect nothing`, and `expect nothing` after
        // another expect. Several plain expect lines may follow one another.
        if (nothing_ || (nothing && expects_ > 0))
            return "'expect nothing' beside other expect lines of the same command";
        ++expects_;
        nothing_ = nothing;
        return std::nullopt;
    }

private:
    bool afterCommand_ = false;
    int expects_ = 0;
    bool nothing_ = false;
};

}  // namespace

// The inner try confines a LineError to its line, so reading goes on and later mistakes are found
// as well; the outer one catches what ends the reading. take may already have been given commands
// when this throws, so a caller must discard what it gathered.
void checkScenario(LineReader& lines, const std::function<void(Command&&)>& take,
                   const Vocabulary& vocabulary, const std::function<void(const Command&)>& note) {
    const Scenario named{lines.name(), {}};
    Mistakes mistakes(named.name);
    ExpectOrder expectOrder;
    std::size_t taken = 0;
    try {
        while (auto line = lines.next()) {
            try {
                auto c = parseLine(*line, lines.lineNumber(), vocabulary);
                // A misplaced expect line is treated like one that doesn't parse, and so reaches
                // neither note nor take.
                if (const auto misplaced = c ? expectOrder.place(*c) : std::nullopt)
                    throw LineError(*misplaced);
                // note has to come before take, which may move the command's contents away.
                if (c && note) note(*c);
                // After a wrong line nothing plays, so nothing more is kept.
                if (c && mistakes.none()) {
                    take(std::move(*c));
                    // Counted after take returns, so a command that ran out of memory there isn't
                    // among those reported as held.
                    ++taken;
                }
            } catch (const LineError& e) {
                mistakes.add(named.where(lines.lineNumber(), e.what()));
            }
        }
    } catch (const ScenarioError& e) {
        // What cannot be read ends the reading; the wrong lines before it stand.
        mistakes.add(e.what());
    } catch (const std::bad_alloc&) {
        mistakes.add(named.where(lines.lineNumber(), "the scenario does not fit in memory (" +
                                                         std::to_string(taken) +
                                                         " commands held before this line)"));
    }
    mistakes.throwAny();
}

Scenario parseScenario(LineReader& lines) {
    Scenario scenario{lines.name(), {}};
    // Gives no vocabulary, so a `set` value isn't checked here against the variables that take
    // only numbers.
    checkScenario(lines, [&](Command&& c) { scenario.commands.push_back(std::move(c)); });
    return scenario;
}

Scenario parseScenarioText(const std::string& text, std::string name) {
    LineReader lines = LineReader::ofText(text, std::move(name));
    return parseScenario(lines);
}

}  // namespace host
