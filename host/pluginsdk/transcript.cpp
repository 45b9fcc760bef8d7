/*
 * Words the transcript's lines from values passed in, and keeps no state between calls. The
 * functions ending in Text word a broken promise without a prefix, and the matching Line functions
 * put "host: " in front. Trace lines are also read back: isTrace, traceOperation and asThrown
 * depend on the layout traceLine writes and on traceText leaving no raw double quote inside a
 * text, so these must change together.
 */
#include "pluginsdk/transcript.h"

#include <fmt/format.h>

#include "pluginsdk/quoted.h"

namespace host {

namespace {

constexpr std::string_view kTracePrefix = "trace: ";

// ": 1 ServerWrapper from GameWrapper::GetGameEventAsServer, ...", or
// nothing when the origins are not known.
std::string whichWrappers(const std::vector<LiveWrappers>& which) {
    // `out` is empty only for the first entry, which picks the separator: two entries give ": 1 A
    // from X, 2 B from Y", and no entries give an empty string.
    std::string out;
    for (const LiveWrappers& w : which)
        out += fmt::format("{}{} {} from {}", out.empty() ? ": " : ", ", w.count, w.type, w.madeBy);
    return out;
}

constexpr std::string_view kHostPrefix = "host: ";
constexpr std::string_view kAskedWithOutputs =
    "asked for with outputs, GetAllSequenceVariables(true)";

// With "onLoad" and "A::b" this gives "host: the injected fault in A::b was swallowed in onLoad,
// but the contract lets it reach the host".
std::string swallowedIn(std::string_view where, std::string_view operation) {
    return fmt::format("{}{}", kHostPrefix,
                       swallowedText(fmt::format("the {}", injectedFault(operation)), where));
}

// A variable's text as the console shows it: whole, escaped, and visible when empty.
std::string shownText(std::string_view text) {
    return text.empty() ? "''" : escaped(text);
}

std::string boundsText(const CvarRegistration& r) {
    // Both flags are tested first, so each later test means that the other bound is not set. A
    // bound is read only when its flag says it is there.
    if (r.hasMin && r.hasMax) return fmt::format("from {} to {}", r.min, r.max);
    if (r.hasMin) return fmt::format("at least {}", r.min);
    if (r.hasMax) return fmt::format("at most {}", r.max);
    return "no bounds";
}

}  // namespace

// The lines every handler writes are joined by hand: a format costs more
// than the line.
std::string consoleLine(std::string_view text) {
    constexpr std::string_view kConsole = "console: ";
    std::string line;
    line.reserve(kConsole.size() + text.size());
    line.append(kConsole).append(text);
    return line;
}

std::string chatLine(std::string_view title, std::string_view message) {
    constexpr std::string_view kChat = "chat: ";
    std::string line;
    // The 2 is the ": " between title and message. The reserved size is exact, so the appends need
    // no second allocation.
    line.reserve(kChat.size() + title.size() + 2 + message.size());
    line.append(kChat).append(title).append(": ").append(message);
    return line;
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
    return "game: team " + std::to_string(side) + " score " + std::to_string(score);
}

std::string ballGravityLine(float scale) {
    // fmt writes the shortest decimal that reads back as the same float, so 0.1f appears as 0.1
    // and not with its rounding digits.
    return fmt::format("game: ball gravity {}", scale);
}

std::string hookExceptionLine(std::string_view event, std::string_view what) {
    return fmt::format("host: exception in hook \"{}\": {}", event, what);
}

std::string unloadExceptionLine(std::string_view what) {
    return stepExceptionLine("onUnload", what);
}

std::string stepExceptionLine(std::string_view step, std::string_view what) {
    return fmt::format("host: exception in {}: {}", step, what);
}

std::string wrappersAliveLine(std::string_view event, int count,
                              const std::vector<LiveWrappers>& which) {
    // The count is printed as given, not summed from `which`. With an empty list the line ends
    // after the promise's text.
    return fmt::format("{}{}{}", kHostPrefix, wrappersAliveText(count, event),
                       whichWrappers(which));
}

std::string wrappersAfterUnloadLine(int count, const std::vector<LiveWrappers>& which) {
    return fmt::format("{}{}{}", kHostPrefix, wrappersAfterUnloadText(count), whichWrappers(which));
}

std::string swallowedFaultLine(std::string_view event, std::string_view operation) {
    return swallowedIn(fmt::format("hook \"{}\"", event), operation);
}

std::string swallowedStepFaultLine(std::string_view step, std::string_view operation) {
    return swallowedIn(step, operation);
}

std::string tableWithOutputsLine(std::string_view event) {
    return fmt::format("{}{}", kHostPrefix, tableWithOutputsText(event));
}

std::string wrappersAliveText(int count, std::string_view event) {
    return fmt::format("{} wrappers alive when hook \"{}\" returned", count, event);
}

std::string wrappersAliveInRunText(int count, int hookRun, std::string_view event) {
    return fmt::format("{} wrappers still alive when hook run {} (\"{}\") returned", count, hookRun,
                       event);
}

std::string wrappersAliveInCycleText(int count, std::string_view event) {
    return fmt::format("{} wrappers alive after \"{}\"", count, event);
}

std::string wrappersAfterUnloadText(int count) {
    return fmt::format("{} wrappers alive after unload", count);
}

std::string tableWithOutputsText(std::string_view event) {
    return fmt::format("variable table {}, in hook \"{}\"", kAskedWithOutputs, event);
}

std::string tablesWithOutputsText(int asked, int tables) {
    // For 2 and 5 the text starts "2 of 5 variable tables were asked for with outputs".
    return fmt::format("{} of {} variable tables were {}", asked, tables, kAskedWithOutputs);
}

std::string swallowedText(std::string_view what, std::string_view where) {
    // An empty `where` drops the word " in " along with the place, leaving "WHAT was swallowed,
    // but the contract lets it reach the host".
    return fmt::format("{} was swallowed{}{}, but the contract lets it reach the host", what,
                       where.empty() ? "" : " in ", where);
}

std::string offThreadCallText(std::string_view operation, std::string_view call) {
    return fmt::format(
        "{} was called on a thread of the module's own, not the thread that called {}", operation,
        call);
}

std::string offThreadCallLine(std::string_view text) {
    return fmt::format("{}{}", kHostPrefix, text);
}

std::string injectedFault(std::string_view operation) {
    return fmt::format("injected fault in {}", operation);
}

std::string traceLine(std::string_view operation, std::string_view arguments,
                      std::string_view answer) {
    // An empty answer means there is none to show, and the arrow is left out. An empty text that
    // was answered still gets its arrow, because traceText turns it into a pair of double quotes.
    if (answer.empty()) return fmt::format("{}{}({})", kTracePrefix, operation, arguments);
    return fmt::format("{}{}({}) -> {}", kTracePrefix, operation, arguments, answer);
}

bool isTrace(std::string_view line) {
    // Only the prefix is tested; the rest of the line is taken to have traceLine's layout.
    return line.starts_with(kTracePrefix);
}

std::string traceOperation(std::string_view line) {
    // The line must be one that isTrace accepts: the prefix is cut off by length, without a look
    // at what it holds.
    const std::string_view call = line.substr(kTracePrefix.size());
    return std::string(call.substr(0, call.find('(')));
}

// Quotes are replaced after escaping; the other way round, the backslash of \x22 would itself be
// escaped. The text a"b becomes "a\x22b", where the only raw double quotes are the outer pair.
std::string traceText(std::string_view text) {
    std::string shown;
    // A double quote would end the text early: it is escaped as \x22.
    for (const char c : escaped(text)) shown += c == '"' ? std::string("\\x22") : std::string(1, c);
    return '"' + shown + '"';
}

std::string traceNumber(float value) {
    return fmt::format("{}", value);
}

std::string traceThrown(std::string_view what) {
    return "throws: " + escaped(what);
}

std::string asThrown(std::string_view line, std::string_view what) {
    // The arguments end at the first parenthesis outside a text; a text
    // holds no raw double quote.
    const std::string operation = traceOperation(line);
    // The 1 skips the opening parenthesis. In "trace: A::b(1)" the prefix has 7 bytes and the
    // operation 4, so `open` is 12, the index of the first argument byte.
    const std::size_t open = kTracePrefix.size() + operation.size() + 1;
    std::size_t end = open;
    // A parenthesis inside a quoted text is passed over: the arguments of A::b("x)") are "x)" with
    // their quotes. The scan stops at the line's end if no closing parenthesis is found, and at
    // once when there are no arguments.
    for (bool inText = false; end < line.size() && (inText || line[end] != ')'); ++end)
        if (line[end] == '"') inText = !inText;
    // Whatever followed the arguments is dropped, so an earlier answer is replaced and not added
    // to.
    return traceLine(operation, line.substr(open, end - open), traceThrown(what));
}

std::string echoLine(std::string_view command) {
    return fmt::format("> {}", command);
}

std::string statusLine(int score0, int score1, std::string_view phase) {
    return fmt::format("status: score {}:{} {}", score0, score1, phase);
}

std::string consoleVariableLine(const CvarRegistration& variable, std::string_view value) {
    std::string line = fmt::format("{} = {}", escaped(variable.name), shownText(value));
    if (!variable.description.empty()) line += fmt::format(" ({})", escaped(variable.description));
    return line +
           fmt::format(", default {}, {}", shownText(variable.defaultValue), boundsText(variable));
}

std::string heldValueLine(std::string_view name, std::string_view given, const Held& held) {
    return fmt::format("{} {}: held at the {}, {}", escaped(name), shownText(given),
                       held.at == HeldAt::minimum ? "minimum" : "maximum", held.value);
}

}  // namespace host
