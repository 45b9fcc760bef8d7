/*
 * Works out what Tab can offer for a partly typed console line. The line is split into words, and
 * the position of the last one chooses the pool: command words and variable names at position 0,
 * words that depend on the command after that. The pool is cut to what starts with the typed part,
 * then complete turns it into text to insert or a list to show. No state is kept between calls, so
 * the caller passes the current names each time.
 */
#include "console/completion.h"

#include <algorithm>
#include <span>

#include "console/console_forms.h"
#include "scenario/scenario.h"

namespace host {

namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";
constexpr const char* kSides[] = {"0", "1"};
constexpr const char* kBoolValues[] = {"0", "1"};

// The words of the line; the last one is being typed, and is empty after a
// blank.
using Typed = std::vector<std::string_view>;

// The result is never empty, so callers may use t[0], back() and size() - 1 directly. "set a "
// gives "set", "a" and an empty word, while "set a" ends at "a"; an empty line gives one empty
// word. The words are views into line and must not outlive its text.
Typed typed(std::string_view line) {
    Typed words;
    std::size_t at = 0;
    for (;;) {
        const std::size_t start = line.find_first_not_of(kBlanks, at);
        if (start == std::string_view::npos) break;
        // A word that runs to the end of the line has no blank after it; min turns npos into the
        // line's length.
        const std::size_t end = std::min(line.find_first_of(kBlanks, start), line.size());
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    if (words.empty() || kBlanks.find(line.back()) != std::string_view::npos) words.emplace_back();
    return words;
}

void addAll(std::vector<std::string>& pool, std::span<const char* const> words) {
    pool.insert(pool.end(), words.begin(), words.end());
}

void addCommandWords(std::vector<std::string>& pool) {
    for (const CommandSyntax& c : commandSyntax()) pool.emplace_back(c.word);
    for (const ConsoleForm& f : consoleForms())
        if (f.word) pool.emplace_back(f.word);
}

// The words that may stand at argument `index` (from 1) of the command.
std::vector<std::string> argumentWords(const Typed& t, std::size_t index,
                                       const CompletionWords& words) {
    std::vector<std::string> pool;
    const std::string_view command = t[0];
    if (command == kHelpForm.word) {
        if (index == 1) {
            addCommandWords(pool);
            pool.insert(pool.end(), words.consoleVariables.begin(), words.consoleVariables.end());
        }
        return pool;
    }
    const auto isBool = [&](std::string_view name) {
        return std::find(words.boolVariables.begin(), words.boolVariables.end(), name) !=
               words.boolVariables.end();
    };
    const CommandSyntax* syntax = findCommand(command);
    // The console's own NAME VALUE.
    if (!syntax) {
        if (index == 1 && isBool(command)) addAll(pool, kBoolValues);
        return pool;
    }
    // This bound must stay ahead of the switch: the score case indexes a two-element array with
    // index - 1 and has no check of its own. index is at least 1, as completionCandidates handles
    // position 0 itself.
    if (index > static_cast<std::size_t>(syntax->maxArgs)) return pool;
    switch (syntax->op) {
        case Command::Op::set:
            if (index == 1) pool = words.consoleVariables;
            if (index == 2 && isBool(t[1])) addAll(pool, kBoolValues);
            break;
        case Command::Op::goal:
            if (index == 1) addAll(pool, kSides);
            break;
        case Command::Op::score:
            if (!words.scores[index - 1].empty()) pool.push_back(words.scores[index - 1]);
            break;
        case Command::Op::game:
            if (index == 1) addAll(pool, kGameModes);
            break;
        case Command::Op::map:
            if (index == 1) addAll(pool, kMapModes);
            break;
        case Command::Op::server:
        case Command::Op::ball:
            if (index == 1) addAll(pool, kPresenceWords);
            break;
        case Command::Op::seqVar:
            if (index == 2) addAll(pool, kSequenceTypes);
            if (index == 3 && t[2] == "bool") addAll(pool, kTruthWords);
            break;
        case Command::Op::fail:
            if (index == 1) pool = words.operations;
            break;
        case Command::Op::expect:
            if (index == 1) pool.emplace_back(kExpectNothing);
            break;
        default: break;
    }
    return pool;
}

}  // namespace

std::vector<std::string> completionCandidates(std::string_view lineSoFar,
                                              const CompletionWords& words) {
    // Nothing is offered inside a comment.
    if (lineSoFar.find('#') != std::string_view::npos) return {};
    const Typed t = typed(lineSoFar);
    const std::size_t index = t.size() - 1;
    std::vector<std::string> pool;
    if (index == 0) {
        addCommandWords(pool);
        pool.insert(pool.end(), words.consoleVariables.begin(), words.consoleVariables.end());
    } else {
        pool = argumentWords(t, index, words);
    }
    const std::string_view partial = t.back();
    std::erase_if(pool, [&](const std::string& w) { return !w.starts_with(partial); });
    // unique drops only neighbouring duplicates, so the sort has to come first; complete relies on
    // this order too.
    std::sort(pool.begin(), pool.end());
    pool.erase(std::unique(pool.begin(), pool.end()), pool.end());
    return pool;
}

Completion complete(std::string_view lineSoFar, const CompletionWords& words) {
    std::vector<std::string> fitting = completionCandidates(lineSoFar, words);
    if (fitting.empty()) return {};
    const std::size_t typedLength = typed(lineSoFar).back().size();
    // Candidates start with the typed part, so substr stays in range: "he" with "help" inserts "lp
    // ", and a word already typed in full gets just the blank.
    if (fitting.size() == 1) return {fitting[0].substr(typedLength) + " ", {}};
    // The sorted list's first and last words bound the start they all share.
    const std::string& first = fitting.front();
    const std::string& last = fitting.back();
    // For "net_rate" and "net_real" after "ne" the shared length is 5 against 2 typed, so "t_r" is
    // inserted.
    const auto shared = std::mismatch(first.begin(), first.end(), last.begin(), last.end());
    const std::size_t sharedLength = static_cast<std::size_t>(shared.first - first.begin());
    if (sharedLength > typedLength)
        return {first.substr(typedLength, sharedLength - typedLength), {}};
    return {"", std::move(fitting)};
}

std::vector<std::string> inColumns(const std::vector<std::string>& words, std::size_t width) {
    if (words.empty()) return {};
    std::size_t longest = 0;
    for (const std::string& w : words) longest = std::max(longest, w.size());
    constexpr std::size_t kGap = 2;
    const std::size_t step = longest + kGap;
    // The last column needs no gap, and a line that fills the width would
    // leave some terminals' cursor past the edge: one column is kept free.
    const std::size_t columns = std::max<std::size_t>(1, (width + kGap - 1) / step);
    // Rounded up so that leftover words get a row: 20 words of at most 10 letters at width 80 give
    // a step of 12, 81 / 12 = 6 columns and 25 / 6 = 4 rows.
    const std::size_t rows = (words.size() + columns - 1) / columns;
    std::vector<std::string> lines(rows);
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string& line = lines[i % rows];
        line.resize((i / rows) * step, ' ');
        line += words[i];
    }
    return lines;
}

}  // namespace host
