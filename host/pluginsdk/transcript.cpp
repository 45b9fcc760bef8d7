/*
 * Builds the transcript's lines as plain strings; nothing here writes them or keeps state. Game,
 * hook and status lines insert their arguments as given, while the two console variable lines
 * escape the texts they show. The trace functions form a pair of writer and reader around one
 * prefix, so a line from traceLine passes isTrace and traceOperation gives its operation back.
 */
#include "transcript.h"

#include <fmt/format.h>

#include "quoted.h"

namespace host {

namespace {

// Shared by the writer and both readers; its length also decides where the operation starts, so
// changing it here changes all three together.
constexpr std::string_view kTracePrefix = "trace: ";

// A variable's text as the console shows it: whole, escaped, and visible when empty.
std::string shownText(std::string_view text) {
    // Without the quotes an empty value would leave a gap after "=" that reads like a missing one.
    return text.empty() ? "''" : escaped(text);
}

// Both bounds are tested first, since either single test would also match and drop the other
// bound. A limit whose flag is off is not printed.
std::string boundsText(const CvarRegistration& r) {
    if (r.hasMin && r.hasMax) return fmt::format("from {} to {}", r.min, r.max);
    if (r.hasMin) return fmt::format("at least {}", r.min);
    if (r.hasMax) return fmt::format("at most {}", r.max);
    return "no bounds";
}

}  // namespace

std::string consoleLine(std::string_view text) {
    return fmt::format("console: {}", text);
}

std::string chatLine(std::string_view title, std::string_view message) {
    return fmt::format("chat: {}: {}", title, message);
}

std::string endGameLine() {
    return "game: EndGame";
}

std::string startOvertimeLine() {
    return "game: StartOvertime";
}

std::string startNewGameLine() {
    return "game: StartNewGame";
}

std::string teamScoreLine(int side, int score) {
    return fmt::format("game: team {} score {}", side, score);
}

std::string ballGravityLine(float scale) {
    return fmt::format("game: ball gravity {}", scale);
}

std::string hookExceptionLine(std::string_view event, std::string_view what) {
    return fmt::format("host: exception in hook \"{}\": {}", event, what);
}

std::string unloadExceptionLine(std::string_view what) {
    // Shares the format of the other unload steps, giving "host: exception in onUnload: WHAT".
    return stepExceptionLine("onUnload", what);
}

std::string stepExceptionLine(std::string_view step, std::string_view what) {
    return fmt::format("host: exception in {}: {}", step, what);
}

std::string wrappersAliveLine(std::string_view event, int count) {
    return fmt::format("host: {} wrappers alive when hook \"{}\" returned", count, event);
}

std::string wrappersAfterUnloadLine(int count) {
    return fmt::format("host: {} wrappers alive after unload", count);
}

std::string tableWithOutputsLine(std::string_view event) {
    return fmt::format(
        "host: variable table asked for with outputs, GetAllSequenceVariables(true), in hook "
        "\"{}\"",
        event);
}

std::string injectedFault(std::string_view operation) {
    return fmt::format("injected fault in {}", operation);
}

std::string traceLine(std::string_view operation) {
    return fmt::format("{}{}", kTracePrefix, operation);
}

bool isTrace(std::string_view line) {
    // The prefix includes the space after the colon, so "trace:X" is not taken for a trace line.
    return line.starts_with(kTracePrefix);
}

std::string traceOperation(std::string_view line) {
    // Call it only on a line that isTrace accepts: the first 7 characters are dropped unchecked,
    // and substr throws std::out_of_range on a line shorter than that.
    return std::string(line.substr(kTracePrefix.size()));
}

std::string echoLine(std::string_view command) {
    return fmt::format("> {}", command);
}

std::string statusLine(int score0, int score1, std::string_view phase) {
    return fmt::format("status: score {}:{} {}", score0, score1, phase);
}

std::string consoleVariableLine(const CvarRegistration& variable, std::string_view value) {
    // A variable "speed" with an empty value, no description, default "1" and no limits reads
    // "speed = '', default 1, no bounds". The value is passed separately because the registration
    // holds only the default.
    std::string line = fmt::format("{} = {}", escaped(variable.name), shownText(value));
    if (!variable.description.empty()) line += fmt::format(" ({})", escaped(variable.description));
    return line +
           fmt::format(", default {}, {}", shownText(variable.defaultValue), boundsText(variable));
}

// `given` is the text as it was asked for and held.value what the console kept instead, so the
// line shows both.
std::string heldValueLine(std::string_view name, std::string_view given, const Held& held) {
    return fmt::format("{} {}: held at the {}, {}", escaped(name), shownText(given),
                       held.at == HeldAt::Minimum ? "minimum" : "maximum", held.value);
}

}  // namespace host
