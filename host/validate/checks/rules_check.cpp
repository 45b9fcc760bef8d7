// The rules check: every short run of commands over the rules' alphabet,
// from each of a few games, played against the reference model.
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "checks/check_functions.h"
#include "checks/progress_line.h"
#include "checks/rules_play.h"
#include "checks/zanquil/rules_alphabet.h"

namespace host::validate {

namespace {

Command parsedLine(std::string_view line) {
    return parseScenarioText(std::string(line), "rules").commands.at(0);
}

// The alphabet and the starts as commands, parsed once.
struct Parsed {
    std::vector<Command> symbols;
    std::vector<std::vector<Command>> starts;
};

Parsed parsed() {
    Parsed p;
    for (const RulesSymbol& s : rulesAlphabet()) p.symbols.push_back(parsedLine(s.line));
    for (const RulesStart& start : rulesStarts()) {
        p.starts.emplace_back();
        for (std::string_view line : start.setup) p.starts.back().push_back(parsedLine(line));
    }
    return p;
}

// Every sequence of up to `depth` symbols from each start.
std::uint64_t sequencesUpTo(int depth, std::uint64_t symbols, std::uint64_t starts) {
    std::uint64_t total = 0, ofLength = 1;
    for (int length = 1; length <= depth; ++length) total += (ofLength *= symbols);
    return total * starts;
}

// The next sequence of the same length in the alphabet's order, as digits
// of a number in base `symbols`; false once every one has been.
bool advance(std::vector<std::size_t>& digits, std::size_t symbols) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (++digits[i] < symbols) return true;
        digits[i] = 0;
    }
    return false;
}

std::vector<Command> commandsOf(const std::vector<const Command*>& run) {
    std::vector<Command> out;
    out.reserve(run.size());
    for (const Command* c : run) out.push_back(*c);
    return out;
}

std::string sequenceText(const std::vector<const Command*>& run, std::size_t from) {
    std::string text;
    for (std::size_t i = from; i < run.size(); ++i)
        text += (text.empty() ? "" : "; ") + run[i]->text;
    return text;
}

std::string lines(const std::vector<std::string>& lines) {
    if (lines.empty()) return "(no line)";
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

// Where module and model part in `run`, as a reproducer says it.
Reproduction::Shown shownOf(const std::vector<const Command*>& run, const Parting& parting) {
    return {fmt::format("the model's lines at '{}', command {} of the scenario:\n{}",
                        run[parting.command]->text, parting.command + 1, lines(parting.expected)),
            fmt::format("{}; the module's lines:\n{}", parting.what, lines(parting.came)),
            Reproduction::Expected{parting.command, parting.expected, parting.status}};
}

// A failure a person can act on: the sequence, where the two part, and a
// scenario that shows it under play.
CheckResult disagreement(const Options& options, const RulesStart& start,
                         const std::vector<const Command*>& run, std::size_t setup,
                         const Parting& parting, std::uint64_t agreed) {
    const std::size_t length = run.size() - setup;
    const std::string what =
        fmt::format("'{}': {}; model: {}; module: {}", run[parting.command]->text, parting.what,
                    joined(parting.expected), joined(parting.came));
    const std::string detail =
        parting.command < setup
            ? fmt::format("from {}, module and model part at the start's own command {}, {}",
                          start.name, parting.command + 1, what)
            : fmt::format(
                  "from {}, the sequence '{}' ({} command{}, the shortest that "
                  "disagrees; {} agreed before it): module and model part at its "
                  "command {}, {}",
                  start.name, sequenceText(run, setup), length, length == 1 ? "" : "s", agreed,
                  parting.command - setup + 1, what);
    Reproduction::Shown shown = shownOf(run, parting);
    Reproduction reproduction{
        fmt::format("from {} (its commands first), the sequence '{}'; they part at '{}'",
                    start.name, sequenceText(run, setup), run[parting.command]->text),
        commandsOf(run),
        std::nullopt,
        std::move(shown.expected),
        std::move(shown.came),
        [module = options.module, expected = parting.expected, came = parting.came](
            const std::vector<Command>& commands,
            const std::optional<PlacedFault>&) -> std::optional<Reproduction::Shown> {
            std::vector<const Command*> again;
            again.reserve(commands.size());
            for (const Command& c : commands) again.push_back(&c);
            const auto p = RulesPlayer(module).play(again);
            if (!p || p->expected != expected || p->came != came) return std::nullopt;
            return shownOf(again, *p);
        },
        std::move(shown.expect)};
    return fail(detail, std::move(reproduction));
}

}  // namespace

CheckResult checkRules(const Options& options) {
    if (options.depth < 1 || options.depth > kMaxDepth)
        return fail(fmt::format("asked for sequences of up to {} commands, not 1 to {}",
                                options.depth, kMaxDepth));
    const Parsed p = parsed();
    const auto starts = rulesStarts();
    const std::uint64_t total = sequencesUpTo(options.depth, p.symbols.size(), starts.size());
    RulesPlayer player(options.module);
    ProgressLine progress(options.progress, "rules: sequences played", total);
    std::uint64_t played = 0;
    std::vector<const Command*> run;
    // By length first, so that the first sequence that disagrees is a
    // shortest one.
    for (int length = 1; length <= options.depth; ++length) {
        for (std::size_t s = 0; s < starts.size(); ++s) {
            const std::vector<Command>& setup = p.starts[s];
            std::vector<std::size_t> digits(static_cast<std::size_t>(length), 0);
            do {
                run.clear();
                for (const Command& c : setup) run.push_back(&c);
                for (std::size_t d : digits) run.push_back(&p.symbols[d]);
                if (const auto parting = player.play(run))
                    return disagreement(options, starts[s], run, setup.size(), *parting, played);
                progress.update(++played);
            } while (advance(digits, p.symbols.size()));
        }
    }
    return pass(
        fmt::format("{} sequences of up to {} commands over {} symbols from {} starting "
                    "states agree",
                    played, options.depth, p.symbols.size(), starts.size()));
}

}  // namespace host::validate
