/*
 * Runs console lines one by one against a loaded module and turns failures into messages. handle
 * tries the leave words, help, a variable's name and then the scenario language, in that order.
 * Commands and variable settings go through run, which opens a fresh record in last_; while the
 * runner works, printed lines come back through seen and fill that record, and later expect lines
 * are checked against it. The owner has to route the world's output to seen, or expect finds no
 * lines.
 */
#include "console/console_session.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "console/console_forms.h"
#include "loader/plugin_loader.h"
#include "pluginsdk/nearest_names.h"
#include "pluginsdk/number_text.h"
#include "pluginsdk/quoted.h"
#include "pluginsdk/transcript.h"
#include "scenario/expectations.h"

namespace host {

ConsoleSession::ConsoleSession(World& world, ScenarioRunner& runner, bool echo,
                               std::ostream& errors)
    : world_(world), runner_(runner), echo_(echo), errors_(errors) {}

ConsoleSession::Step ConsoleSession::handle(const std::string& line, int number) {
    const std::vector<std::string> words = splitWords(line);
    if (words.empty()) return Step::done;
    try {
        if (const ConsoleForm* leave = leaveForm(words[0])) {
            if (words.size() > 1) throw usageError("wrong number of arguments", leave->usage);
            echo(words);
            return Step::quit;
        }
        if (words[0] == kHelpForm.word) {
            help(words);
        } else if (!findCommand(words[0]) && world_.findCvar(words[0])) {
            // A command word wins over a variable of the same name, which is then reached through
            // set.
            consoleVariable(words, number);
        } else if (const auto command = parseLine(line, number, vocabulary())) {
            if (command->op == Command::Op::expect) {
                // expect must not go through run, which would replace the very record it checks.
                expect(*command);
                return Step::done;
            }
            run(*command);
            // run has ended the capture by now, so this notice is not among the lines an expect
            // sees.
            if (command->op == Command::Op::set) sayIfHeld(command->variable, command->value);
        }
        return Step::done;
    } catch (const LineError& e) {
        errors_ << scenario_.where(number, e.what()) << '\n';
    } catch (const ScenarioError& e) {
        errors_ << e.what() << '\n';
    } catch (const LoadError& e) {
        errors_ << e.what() << '\n';
    }
    return Step::failed;
}

ConsoleSession::Step ConsoleSession::handleTyped(const std::string& line, int number) {
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
    // negative and count as below 0x20. Tab is let through; the escape byte 0x1b that starts an
    // arrow key is refused.
    const auto control = std::find_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f';
    });
    if (control == line.end()) return handle(line, number);
    std::string message = "a control character (" + escaped(std::string_view(&*control, 1)) +
                          ") was typed; the line was not run";
#if defined(_WIN32)
    // Ctrl-D out of habit: say how a Windows console ends the input.
    if (*control == '\x04') message += "; Ctrl-Z then Enter ends the input";
#endif
    errors_ << scenario_.where(number, message) << '\n';
    return Step::failed;
}

void ConsoleSession::help(const std::vector<std::string>& words) {
    if (words.size() > 2) throw usageError("wrong number of arguments", kHelpForm.usage);
    const std::vector<std::string> lines = words.size() == 1 ? helpLines() : helpLines(words[1]);
    // Only the lookup of a given word can come back empty, so words[1] exists here.
    if (lines.empty()) {
        // A console variable's help is what its bare name shows.
        if (world_.findCvar(words[1])) {
            echo(words);
            showVariable(words[1]);
            return;
        }
        const Vocabulary known = vocabulary();
        std::vector<std::string_view> meant(known.otherWords.begin(), known.otherWords.end());
        for (const CommandSyntax& c : commandSyntax()) meant.emplace_back(c.word);
        const std::string hint = didYouMean(words[1], meant);
        throw LineError("unknown command " + host::quoted(words[1]) + "; " +
                        (hint.empty() ? "'help' lists the commands" : hint));
    }
    echo(words);
    for (const std::string& l : lines) world_.emit(l);
}

// NAME shows the variable, NAME VALUE sets it as `set NAME VALUE` does.
void ConsoleSession::consoleVariable(const std::vector<std::string>& words, int number) {
    const std::string& name = words[0];
    if (words.size() > 2) throw usageError("wrong number of arguments", variableUsage(name));
    if (words.size() == 1) {
        echo(words);
        showVariable(name);
        return;
    }
    // Built by hand instead of parsed, then run like other commands, so later expect lines refer
    // to it. Showing a variable leaves the earlier record in place.
    Command set;
    set.line = number;
    set.text = joinWords(words);
    set.op = Command::Op::set;
    set.variable = name;
    set.value = words[1];
    run(set);
    sayIfHeld(name, set.value);
}

void ConsoleSession::seen(const std::string& line) {
    if (taking_ && isCommandLine(line)) last_->lines.push_back(line);
}

// A line that fails has done nothing: the command before stays the last.
void ConsoleSession::run(const Command& command) {
    // The record is replaced before the runner starts, since lines arrive during the call. If the
    // runner throws, the old record comes back with its lines and expect count, and the rethrow
    // lets handle report the error.
    std::optional<Last> before = std::exchange(last_, Last{command.text, command.line, {}, 0});
    taking_ = true;
    try {
        runner_.run(scenario_, command, echo_);
    } catch (...) {
        taking_ = false;
        last_ = std::move(before);
        throw;
    }
    taking_ = false;
}

void ConsoleSession::expect(const Command& expect) {
    if (!last_)
        throw LineError("expect before any command: it says what the command before it writes");
    // Counted before the check, so an expect that fails also uses up its place. After a command
    // that wrote A and B, the first expect is compared with A, the second with B, and a third
    // fails.
    const std::size_t at = last_->expects++;
    const std::vector<std::string>& came = last_->lines;
    // Without an expected text, the line holds only as the first expect after a command that wrote
    // no lines.
    const bool holds = expect.expected ? at < came.size() && came[at] == *expect.expected
                                       : came.empty() && at == 0;
    const std::string wanted = expect.expected
                                   ? fmt::format("\"{}\" as its line {}", *expect.expected, at + 1)
                                   : std::string(kExpectNothing);
    const std::string of = fmt::format("'{}' (line {})", last_->command, last_->line);
    if (!holds)
        throw LineError(fmt::format("broken expectation of {}: expected {}, came {}", of, wanted,
                                    cameText(came)));
    world_.emit(fmt::format("expectation holds: {} wrote {}", of, wanted));
}

void ConsoleSession::showVariable(const std::string& name) {
    // Callers have to check first that the name is registered, as the result is dereferenced at
    // once.
    const ConsoleVariable& variable = *world_.findCvar(name);
    world_.emit(consoleVariableLine(variable.registration, variable.value));
}

// A value the variable took without complaint but not as given.
void ConsoleSession::sayIfHeld(const std::string& name, const std::string& given) {
    const ConsoleVariable* variable = world_.findCvar(name);
    const std::optional<float> number = wholeNumber(given);
    if (!variable || !number) return;
    // Worked out again from the bounds and the given text, not read from the variable: 5 against a
    // maximum of 1 is reported.
    const Held held = holdWithinBounds(variable->registration, *number);
    if (held.at != HeldAt::none) world_.emit(heldValueLine(name, given, held));
}

// What a word that is no command may have meant here: the console's own
// words and the variables the module registered.
Vocabulary ConsoleSession::vocabulary() const {
    Vocabulary vocabulary;
    for (const ConsoleForm& form : consoleForms())
        if (form.word) vocabulary.otherWords.emplace_back(form.word);
    // A name may be registered twice or match a form's word; the search below keeps one of each.
    auto& words = vocabulary.otherWords;
    for (const CvarRegistration& r : world_.registrations())
        if (std::find(words.begin(), words.end(), r.name) == words.end()) words.push_back(r.name);
    return vocabulary;
}

// Serves the forms that bypass the runner; for commands, run hands echo_ to the runner instead.
void ConsoleSession::echo(const std::vector<std::string>& words) {
    if (echo_) world_.emit(echoLine(joinWords(words)));
}

}  // namespace host
