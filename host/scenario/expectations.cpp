/*
 * Judges what each command printed against the expect lines that follow it. As those lines come
 * after their command, the verdict waits until the next command arrives or the scenario ends.
 * Printed lines gather in between, and judging empties both lists for the command that follows.
 */
#include "scenario/expectations.h"

#include <algorithm>

#include <fmt/format.h>

#include "pluginsdk/transcript.h"

namespace host {

std::string cameText(const std::vector<std::string>& came) {
    if (came.empty()) return "nothing";
    std::string text;
    for (const std::string& line : came) text += (text.empty() ? "\"" : " | \"") + line + "\"";
    return text;
}

bool isCommandLine(const std::string& line) {
    return !isTrace(line) && !line.starts_with(echoLine(""));
}

void Expectations::seen(const std::string& line) {
    if (taking_ && isCommandLine(line)) came_.push_back(line);
}

void Expectations::next(const Command& command) {
    if (command.op == Command::Op::expect) {
        expected_.push_back({command.line, command.expected});
        return;
    }
    judge();
    command_ = command.text;
    commandLine_ = command.line;
    taking_ = true;
}

void Expectations::judge() {
    taking_ = false;
    std::vector<std::string> lines;
    for (const Expected& e : expected_)
        if (e.text) lines.push_back(*e.text);
    // Both lists are emptied before the early return, or a command without expect lines would
    // leave its output to the next one.
    const std::vector<Expected> expected = std::exchange(expected_, {});
    const std::vector<std::string> came = std::exchange(came_, {});
    if (expected.empty() || lines == came) return;
    ++broken_;
    // The first expect line that does not hold; the last one when more came.
    const auto at = std::mismatch(lines.begin(), lines.end(), came.begin(), came.end()).first;
    const std::size_t index = std::min<std::size_t>(at - lines.begin(), expected.size() - 1);
    const std::string wanted = at != lines.end()
                                   ? fmt::format("\"{}\" as its line {}", *at, index + 1)
                               : lines.empty() ? std::string("nothing")
                                               : "no line after \"" + lines.back() + "\"";
    tell_(fmt::format("host: {}:{}: broken expectation of '{}' (line {}): expected {}, came {}",
                      scenario_, expected[index].line, command_, commandLine_, wanted,
                      cameText(came)));
}

}  // namespace host
