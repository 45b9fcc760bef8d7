#include "scenario.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <sstream>
#include <string_view>
#include <utility>

#include "line_reader.h"
#include "quoted.h"
#include "world.h"

namespace host {

namespace {

using Op = Command::Op;

struct Syntax {
    const char* word;
    Op op;
    int minArgs, maxArgs;
    const char* usage;
};

constexpr Syntax kSyntax[] = {
    {"set", Op::Set, 2, 2, "set NAME VALUE"},
    {"game", Op::Game, 1, 1, "game local|online|menu"},
    {"map", Op::Map, 1, 1, "map marked|unmarked|none"},
    {"seqvar", Op::SeqVar, 3, 1 << 20,
     "seqvar NAME bool true|false, seqvar NAME int N or seqvar NAME string TEXT"},
    {"server", Op::Server, 1, 1, "server on|off"},
    {"teams", Op::Teams, 1, 1, "teams 0|1|2"},
    {"ball", Op::Ball, 1, 1, "ball on|off"},
    {"players", Op::Players, 1, 1, "players N"},
    {"start", Op::Start, 0, 0, "start"},
    {"spawn", Op::Spawn, 0, 0, "spawn"},
    {"goal", Op::Goal, 1, 1, "goal 0|1"},
    {"score", Op::Score, 2, 2, "score A B"},
    {"notify", Op::Notify, 0, 0, "notify"},
    {"unload", Op::Unload, 0, 0, "unload"},
    {"load", Op::Load, 0, 0, "load"},
    {"fail", Op::Fail, 1, 2, "fail OPERATION [N]"},
    {"status", Op::Status, 0, 0, "status"},
};

constexpr int kMostPlayers = 64;

std::vector<std::string> splitWords(const std::string& line) {
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

struct LineParser {
    const Syntax& syntax;
    const std::vector<std::string>& words;

    [[noreturn]] void fail(const std::string& what) const {
        throw std::invalid_argument(what + " (usage: " + syntax.usage + ")");
    }

    int integer(std::size_t i, int lo, int hi, const char* what) const {
        const std::string& w = words[i];
        int value = 0;
        auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
        if (ec != std::errc() || ptr != w.data() + w.size() || value < lo || value > hi) {
            fail(std::string(what) + " " + quoted(w) + " is not a whole number from " +
                 std::to_string(lo) + " to " + std::to_string(hi));
        }
        return value;
    }

    std::string oneOf(std::size_t i, std::initializer_list<const char*> choices) const {
        for (const char* c : choices)
            if (words[i] == c) return words[i];
        fail(quoted(words[i]) + " is not one of the choices");
    }

    bool onOff(std::size_t i) const { return oneOf(i, {"on", "off"}) == "on"; }
};

Command parseCommand(const std::vector<std::string>& words) {
    const auto* syntax = std::find_if(std::begin(kSyntax), std::end(kSyntax),
                                      [&](const Syntax& s) { return words[0] == s.word; });
    if (syntax == std::end(kSyntax))
        throw std::invalid_argument("unknown command " + quoted(words[0]));
    const LineParser p{*syntax, words};
    const int args = static_cast<int>(words.size()) - 1;
    if (args < syntax->minArgs || args > syntax->maxArgs) p.fail("wrong number of arguments");

    Command c;
    c.op = syntax->op;
    constexpr int kIntMin = std::numeric_limits<int>::min();
    constexpr int kIntMax = std::numeric_limits<int>::max();
    switch (c.op) {
        case Op::Set:
            c.variable = words[1];
            c.value = words[2];
            break;
        case Op::Game: c.mode = p.oneOf(1, {"local", "online", "menu"}); break;
        case Op::Map: c.mode = p.oneOf(1, {"marked", "unmarked", "none"}); break;
        case Op::SeqVar: {
            c.variable = words[1];
            const std::string type = p.oneOf(2, {"bool", "int", "string"});
            if (type == "string") {
                std::string text = words[3];
                for (std::size_t i = 4; i < words.size(); ++i) text += " " + words[i];
                c.sequenceValue = text;
            } else if (args != 3) {
                p.fail("wrong number of arguments");
            } else if (type == "bool") {
                c.sequenceValue = p.oneOf(3, {"true", "false"}) == "true";
            } else {
                c.sequenceValue = p.integer(3, kIntMin, kIntMax, "value");
            }
            break;
        }
        case Op::Server:
        case Op::Ball: c.present = p.onOff(1); break;
        case Op::Teams: c.count = p.integer(1, 0, 2, "team count"); break;
        case Op::Players: c.count = p.integer(1, 0, kMostPlayers, "player count"); break;
        case Op::Goal: c.side = p.integer(1, 0, 1, "side"); break;
        case Op::Score:
            c.scores[0] = p.integer(1, kIntMin, kIntMax, "score");
            c.scores[1] = p.integer(2, kIntMin, kIntMax, "score");
            break;
        case Op::Fail: {
            c.operation = words[1];
            const auto ops = World::operations();
            if (std::find(ops.begin(), ops.end(), c.operation) == ops.end())
                p.fail(quoted(c.operation) + " is no host operation");
            c.nthCall = args == 2 ? p.integer(2, 1, kIntMax, "call number") : 1;
            break;
        }
        default: break;
    }
    return c;
}

}  // namespace

std::string Scenario::where(int line, const std::string& message) const {
    return name + ":" + std::to_string(line) + ": " + message;
}

Scenario parseScenario(LineReader& lines) {
    Scenario scenario{lines.name(), {}};
    while (auto line = lines.next()) {
        const auto words = splitWords(*line);
        if (words.empty()) continue;
        try {
            Command c = parseCommand(words);
            c.line = lines.lineNumber();
            c.text = words[0];
            for (std::size_t i = 1; i < words.size(); ++i) c.text += " " + words[i];
            scenario.commands.push_back(std::move(c));
        } catch (const std::invalid_argument& e) {
            throw ScenarioError(scenario.where(lines.lineNumber(), e.what()));
        }
    }
    return scenario;
}

Scenario parseScenarioText(const std::string& text, std::string name) {
    LineReader lines = LineReader::ofText(text, std::move(name));
    return parseScenario(lines);
}

}  // namespace host
