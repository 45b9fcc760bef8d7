// The rules check: every short run of commands over the rules' alphabet,
// from each of a few games, played against the reference model.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "validate/checks/check_functions.h"
#include "validate/checks/joined_lines.h"
#include "validate/checks/progress_line.h"
#include "validate/checks/rules_pace.h"
#include "validate/checks/rules_play.h"
#include "validate/checks/shards.h"
#include "validate/checks/zanquil/rules_alphabet.h"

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
    for (const zanquil::RulesSymbol& s : zanquil::rulesAlphabet())
        p.symbols.push_back(parsedLine(s.line));
    for (const zanquil::RulesStart& start : zanquil::rulesStarts()) {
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

// What playing a sequence costs, in commands: making the plugin object and
// its game, then loading it, costs about as much as five commands.
constexpr double kFreshPlugin = 5;

double unitsOf(std::size_t commands) {
    return kFreshPlugin + static_cast<double>(commands);
}

double unitsUpTo(int depth, std::uint64_t symbols, const Parsed& p) {
    double units = 0, ofLength = 1;
    for (int length = 1; length <= depth; ++length) {
        ofLength *= static_cast<double>(symbols);
        for (const auto& setup : p.starts)
            units += ofLength * unitsOf(setup.size() + static_cast<std::size_t>(length));
    }
    return units;
}

// The sequences in the check's order: by length first, so that the first
// that disagrees is a shortest one, then by start, then in the alphabet's
// order, as the digits of a number in base `symbols`.
class Sequences {
public:
    Sequences(int depth, std::size_t symbols, std::size_t starts)
        : depth_(depth), symbols_(symbols), starts_(starts) {}

    // Moves to the sequence at `position` of the order, found from the
    // number itself, so that a shard goes from its own to its own; false
    // past the last.
    bool seek(std::uint64_t position) {
        std::uint64_t ofLength = 1;
        for (int length = 1; length <= depth_; ++length) {
            ofLength *= symbols_;
            const std::uint64_t ofStarts = ofLength * starts_;
            if (position >= ofStarts) {
                position -= ofStarts;
                continue;
            }
            start_ = static_cast<std::size_t>(position / ofLength);
            digits_.resize(static_cast<std::size_t>(length));
            std::uint64_t number = position % ofLength;
            for (std::size_t i = digits_.size(); i-- > 0; number /= symbols_)
                digits_[i] = static_cast<std::size_t>(number % symbols_);
            return true;
        }
        return false;
    }

    std::size_t start() const { return start_; }
    const std::vector<std::size_t>& digits() const { return digits_; }

private:
    int depth_;
    std::uint64_t symbols_, starts_;
    std::size_t start_ = 0;
    std::vector<std::size_t> digits_;
};

// The first position at or after `from` that is the shard's own.
std::uint64_t firstOfShard(std::uint64_t from, unsigned shard, unsigned shards) {
    return from + (shard + shards - from % shards) % shards;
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

// Where module and model part in `run`, as a reproducer says it.
Reproduction::Shown shownOf(const std::vector<const Command*>& run, const Parting& parting) {
    return {.expected = fmt::format("the model's lines at '{}', command {} of the scenario:\n{}",
                                    run[parting.command]->text, parting.command + 1,
                                    joinedLines(parting.expected, "\n")),
            .came = fmt::format("{}; the module's lines:\n{}", parting.what,
                                joinedLines(parting.came, "\n")),
            .expect = Reproduction::Expected{
                .command = parting.command, .lines = parting.expected, .status = parting.status}};
}

// A failure a person can act on: the sequence, where the two part, and a
// scenario that shows it under play.
CheckResult disagreement(const Options& options, const zanquil::RulesStart& start,
                         const std::vector<const Command*>& run, std::size_t setup,
                         const Parting& parting, std::uint64_t agreed) {
    const std::size_t length = run.size() - setup;
    const std::string what =
        fmt::format("'{}': {}; model: {}; module: {}", run[parting.command]->text, parting.what,
                    joinedLines(parting.expected, " | "), joinedLines(parting.came, " | "));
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
        .played = fmt::format("from {} (its commands first), the sequence '{}'; they part at '{}'",
                              start.name, sequenceText(run, setup), run[parting.command]->text),
        .commands = commandsOf(run),
        .expected = std::move(shown.expected),
        .came = std::move(shown.came),
        .shows = [module = options.module, expected = parting.expected, came = parting.came](
                     const std::vector<Command>& commands,
                     const std::optional<PlacedFault>&) -> std::optional<Reproduction::Shown> {
            std::vector<const Command*> again;
            again.reserve(commands.size());
            for (const Command& c : commands) again.push_back(&c);
            const auto p = RulesPlayer(module).play(again);
            if (!p || p->expected != expected || p->came != came) return std::nullopt;
            return shownOf(again, *p);
        },
        .expect = std::move(shown.expect)};
    return fail(detail, std::move(reproduction));
}

}  // namespace

std::uint64_t rulesSequences(int depth) {
    return sequencesUpTo(depth, zanquil::rulesAlphabet().size(), zanquil::rulesStarts().size());
}

CheckResult checkRules(const Options& options) {
    if (options.depth < 1 || options.depth > kMaxDepth)
        return fail(fmt::format("asked for sequences of up to {} commands, not 1 to {}",
                                options.depth, kMaxDepth));
    if (options.shards == 0 || options.shard >= options.shards)
        return fail(fmt::format("asked for shard {} of {}", options.shard, options.shards));
    const Parsed p = parsed();
    const auto starts = zanquil::rulesStarts();
    const std::uint64_t total = rulesSequences(options.depth);
    const bool sharded = options.shards > 1;
    const auto positioned = [&](std::uint64_t at, CheckResult r) {
        if (sharded) r.detail = atPosition(at, r.detail, r.reproduction.has_value());
        return r;
    };
    RulesPlayer player(options.module);
    // One shard's line stands for them all: they keep in step.
    ProgressLine progress(options.progress && options.shard == 0, "rules: sequences played", total);
    RulesPace pace(
        options.checkTimeoutSeconds,
        {total, options.depth, unitsUpTo(options.depth, p.symbols.size(), p), options.shards});
    std::uint64_t played = 0;
    double units = 0;
    std::vector<const Command*> run;
    Sequences all(options.depth, p.symbols.size(), starts.size());
    for (std::uint64_t at = firstOfShard(options.firstPosition, options.shard, options.shards);
         all.seek(at); at += options.shards) {
        const std::vector<Command>& setup = p.starts[all.start()];
        run.clear();
        for (const Command& c : setup) run.push_back(&c);
        for (std::size_t d : all.digits()) run.push_back(&p.symbols[d]);
        if (const auto parting = player.play(run, setup.size()))
            return positioned(
                at, disagreement(options, starts[all.start()], run, setup.size(), *parting, at));
        progress.update(at + 1);
        units += unitsOf(run.size());
        if (auto late = pace.after(units, ++played)) return positioned(at + 1, fail(*late));
    }
    return pass(
        fmt::format("{} sequences of up to {} commands over {} symbols from {} starting "
                    "states agree",
                    total, options.depth, p.symbols.size(), starts.size()));
}

}  // namespace host::validate
