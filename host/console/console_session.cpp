#include "console_session.h"

#include <algorithm>

#include <fmt/format.h>

#include "console_forms.h"
#include "plugin_loader.h"
#include "quoted.h"
#include "transcript.h"

namespace host {

namespace {

// A variable's text as a terminal may show it: control bytes as \xHH.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            out += fmt::format("\\x{:02x}", byte);
        else
            out += c;
    }
    return out;
}

}  // namespace

ConsoleSession::ConsoleSession(World& world, ScenarioRunner& runner, bool echo,
                               std::ostream& errors)
    : world_(world), runner_(runner), echo_(echo), errors_(errors) {}

ConsoleSession::Step ConsoleSession::handle(const std::string& line, int number) {
    const std::vector<std::string> words = splitWords(line);
    if (words.empty()) return Step::Done;
    try {
        if (words[0] == "quit") {
            if (words.size() > 1) throw LineError("wrong number of arguments (usage: quit)");
            echo(words);
            return Step::Quit;
        }
        if (words[0] == "help") {
            help(words);
        } else if (!findCommand(words[0]) && world_.findCvar(words[0])) {
            consoleVariable(words, number);
        } else if (const auto command = parseLine(line, number)) {
            runner_.run(scenario_, *command, echo_);
        }
        return Step::Done;
    } catch (const LineError& e) {
        errors_ << scenario_.where(number, e.what()) << '\n';
    } catch (const ScenarioError& e) {
        errors_ << e.what() << '\n';
    } catch (const LoadError& e) {
        errors_ << e.what() << '\n';
    }
    return Step::Failed;
}

void ConsoleSession::help(const std::vector<std::string>& words) {
    if (words.size() > 2) throw LineError("wrong number of arguments (usage: help [COMMAND|NAME])");
    const std::vector<std::string> lines = words.size() == 1 ? helpLines() : helpLines(words[1]);
    if (lines.empty()) {
        // A console variable's help is what its bare name shows.
        if (world_.findCvar(words[1])) {
            echo(words);
            showVariable(words[1]);
            return;
        }
        throw LineError("unknown command " + host::quoted(words[1]) +
                        "; 'help' lists the commands");
    }
    echo(words);
    for (const std::string& l : lines) world_.emit(l);
}

// NAME shows the variable, NAME VALUE sets it as `set NAME VALUE` does.
void ConsoleSession::consoleVariable(const std::vector<std::string>& words, int number) {
    const std::string& name = words[0];
    if (words.size() > 2) {
        throw LineError("wrong number of arguments (usage: " + shown(name) + " [VALUE])");
    }
    if (words.size() == 2) {
        Command set = *parseLine("set " + name + " " + words[1], number);
        set.text = joinWords(words);
        runner_.run(scenario_, set, echo_);
        return;
    }
    echo(words);
    showVariable(name);
}

void ConsoleSession::showVariable(const std::string& name) {
    const std::string& text = world_.findCvar(name)->value;
    const std::string value = text.empty() ? "''" : printable(text);
    // The latest registration of the name gives its description.
    const auto& all = world_.registrations();
    const auto latest = std::find_if(all.rbegin(), all.rend(),
                                     [&](const CvarRegistration& r) { return r.name == name; });
    const std::string description = latest == all.rend() ? "" : latest->description;
    world_.emit(description.empty()
                    ? fmt::format("{} = {}", name, value)
                    : fmt::format("{} = {} ({})", name, value, printable(description)));
}

void ConsoleSession::echo(const std::vector<std::string>& words) {
    if (echo_) world_.emit(echoLine(joinWords(words)));
}

}  // namespace host
