// The fault-sweep check: the scenario set played again once for every host
// call with that call throwing, each run judged against the fault-free one.
#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "pluginsdk/transcript.h"
#include "validate/checks/check_functions.h"
#include "validate/checks/joined_lines.h"
#include "validate/checks/recording.h"
#include "validate/checks/zanquil/fault_positions.h"
#include "validate/checks/zanquil/scenario_set.h"

namespace host::validate {

namespace {

using zanquil::Swallower;

// One host call of a fault-free recording.
struct Call {
    std::size_t segment;
    std::size_t line;      // index of its trace line in the segment
    std::size_t position;  // among the segment's calls
    std::string operation;
    int nth;  // occurrence of the operation from the start
};

std::vector<Call> callsOf(const Recording& r) {
    std::vector<Call> out;
    std::map<std::string, int> seen;
    for (std::size_t s = 0; s < r.segments.size(); ++s) {
        std::size_t position = 0;
        const auto& lines = r.segments[s].lines;
        for (std::size_t l = 0; l < lines.size(); ++l) {
            if (!isTrace(lines[l])) continue;
            std::string op = traceOperation(lines[l]);
            const int nth = ++seen[op];
            out.push_back({s, l, position++, std::move(op), nth});
        }
    }
    return out;
}

std::vector<std::string> operationsOf(const Segment& s) {
    std::vector<std::string> out;
    for (const auto& line : s.lines)
        if (isTrace(line)) out.push_back(traceOperation(line));
    return out;
}

bool sameSegments(const Recording& a, const Recording& b, std::size_t from, std::size_t to) {
    if (a.segments.size() < to || b.segments.size() < to) return false;
    for (std::size_t i = from; i < to; ++i)
        if (a.segments[i].lines != b.segments[i].lines) return false;
    return true;
}

struct SweepTally {
    int injected = 0;
    int reachedHost = 0;
    int swallowed = 0;
};

// A promise a faulted run broke, with what was expected and what came
// where it went wrong.
struct Breach {
    Promise broken;
    std::string what;
    std::vector<std::string> expected, came;
};

std::vector<std::string> linesOf(const Recording& r, std::size_t from, std::size_t to) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < std::min(to, r.segments.size()); ++i)
        out.insert(out.end(), r.segments[i].lines.begin(), r.segments[i].lines.end());
    return out;
}

// Where the contract lets the handler swallow a fault at this call.
Swallower swallowerOf(const Segment& at, const Call& call) {
    if (at.kind != Segment::Kind::hook) return Swallower::none;
    return zanquil::swallowerAt(at.event, operationsOf(at), call.position);
}

// The lines the faulted step must write: the fault-free step's up to the
// call that throws, then the host's line for an exception that reaches it.
std::vector<std::string> expectedAtFault(const Segment& at, const Call& call, bool swallowed) {
    std::vector<std::string> expected(
        at.lines.begin(), at.lines.begin() + static_cast<std::ptrdiff_t>(call.line) + 1);
    const std::string fault = injectedFault(call.operation);
    expected.back() = asThrown(expected.back(), fault);
    if (at.kind == Segment::Kind::hook && !swallowed)
        expected.push_back(hookExceptionLine(at.event, fault));
    if (at.kind == Segment::Kind::unload) expected.push_back(unloadExceptionLine(fault));
    return expected;
}

// The faulted step against the lines expected at its fault.
std::optional<Breach> breachAtFault(const Segment& at, const Call& call, bool swallowed,
                                    const Recording& faulted) {
    const Segment& hit = faulted.segments[call.segment];
    const std::vector<std::string> expected = expectedAtFault(at, call, swallowed);
    if (at.kind == Segment::Kind::load) {
        // The host undoes a failed onLoad with onUnload, so calls may follow.
        if (faulted.loadError.find(injectedFault(call.operation)) == std::string::npos)
            return Breach{Promise::loadFailsWithFault,
                          "the load did not fail with the injected fault",
                          {"cannot load module: " + injectedFault(call.operation)},
                          {faulted.loadError.empty() ? "the module loaded" : faulted.loadError}};
        if (hit.lines.size() < expected.size() ||
            !std::equal(expected.begin(), expected.end(), hit.lines.begin()))
            return Breach{Promise::loadSameUpToFault, "the load went otherwise up to the fault",
                          expected, hit.lines};
        if (faulted.hooksAtEnd != 0)
            return Breach{Promise::failedLoadLeavesNoHook,
                          "the failed load left hooks behind",
                          {"no hook"},
                          {fmt::format("{} hooks", faulted.hooksAtEnd)}};
        return std::nullopt;
    }
    if (hit.lines == expected) return std::nullopt;
    const bool isHook = at.kind == Segment::Kind::hook;
    if (isHook && swallowed && hit.threw)
        return Breach{Promise::faultSwallowedWhereContractSays,
                      "the exception reached the host, but the contract swallows it here", expected,
                      hit.lines};
    if (isHook && !swallowed && !hit.threw)
        return Breach{Promise::faultReachesHostWhereContractSays, swallowedText("the exception"),
                      expected, hit.lines};
    return Breach{Promise::handlerStopsAtFault,
                  fmt::format("the handler went on after the fault: wrote {} lines, expected {}",
                              hit.lines.size(), expected.size()),
                  expected, hit.lines};
}

// A scenario's fault-free run, against which each run with one host call
// made to throw is judged. A swallowed fault leaves the plugin as the clean
// run (ball) or as a closed gate (gate) would; the closed-gate run is made
// once per hook run and kept.
class FaultFreeRun {
public:
    FaultFreeRun(const std::filesystem::path& module, Scenario scenario)
        : module_(module), scenario_(std::move(scenario)), clean_(record(module_, scenario_)) {}

    const Recording& clean() const { return clean_; }
    // Why the fault-free run played nothing or stopped early, or empty.
    std::string problem() const { return playProblem(clean_); }

    // The first promise the run with `call` made to throw breaks: the same
    // run up to the fault, the lines expected at it, no wrapper left, and
    // after a swallowed fault the rest of the run as the contract says.
    std::optional<Breach> breachWith(const Call& call) {
        const Recording faulted = record(module_, scenario_, {Fault{call.operation, call.nth}, {}});
        const Segment& at = clean_.segments[call.segment];
        const Swallower swallower = swallowerOf(at, call);
        if (!sameSegments(clean_, faulted, 0, call.segment))
            return Breach{Promise::sameRunBeforeFault, "the run differs before the fault",
                          linesOf(clean_, 0, call.segment), linesOf(faulted, 0, call.segment)};
        if (faulted.segments.size() <= call.segment)
            return Breach{Promise::faultedStepTraced, "the faulted step left no trace", {}, {}};
        if (auto step = breachAtFault(at, call, swallower != Swallower::none, faulted)) return step;
        if (auto leak = wrapperLeak(faulted))
            return Breach{leak->kind, leak->text, {"no wrapper alive when a handler returns"}, {}};
        if (swallower == Swallower::none) return std::nullopt;
        return breachAfterSwallow(call, swallower, faulted);
    }

private:
    // The rest of the run after a swallowed fault against its reference.
    std::optional<Breach> breachAfterSwallow(const Call& call, Swallower swallower,
                                             const Recording& faulted) {
        const Recording& reference =
            swallower == Swallower::gate ? closedGate(call.segment) : clean_;
        const std::size_t end = reference.segments.size();
        const std::size_t after = call.segment + 1;
        if (faulted.segments.size() != end || !sameSegments(reference, faulted, after, end))
            return Breach{
                Promise::goesOnAfterSwallowedFault,
                "after the swallowed fault the plugin does not go on as the contract says",
                linesOf(reference, after, end), linesOf(faulted, after, faulted.segments.size())};
        return std::nullopt;
    }

    // The run with the gate closed in the hook run of that segment.
    const Recording& closedGate(std::size_t segment) {
        int hookRun = 0;
        for (std::size_t i = 0; i < segment; ++i)
            if (clean_.segments[i].kind == Segment::Kind::hook) ++hookRun;
        auto it = closedGate_.find(hookRun);
        if (it == closedGate_.end())
            it = closedGate_.emplace(hookRun, record(module_, scenario_, {{}, hookRun})).first;
        return it->second;
    }

    std::filesystem::path module_;
    Scenario scenario_;
    Recording clean_;
    std::map<int, Recording> closedGate_;  // by hook run
};

// The calls of `operation` from the start of `command` on, in order, as a
// `fail` command counts them.
std::vector<Call> callsFrom(const Recording& r, int command, const std::string& operation) {
    std::vector<Call> out;
    for (Call& c : callsOf(r))
        if (r.segments[c.segment].command >= command && c.operation == operation)
            out.push_back(std::move(c));
    return out;
}

// The fault's place as a `fail` command would put it: its command, and the
// how-manyth call of its operation from that command on.
PlacedFault placed(const Recording& r, const Call& call) {
    const int command = r.segments[call.segment].command;
    const std::vector<Call> calls = callsFrom(r, command, call.operation);
    const auto it = std::ranges::find_if(
        calls, [&](const Call& c) { return c.segment == call.segment && c.line == call.line; });
    return {call.operation, command, static_cast<int>(it - calls.begin()) + 1};
}

// The call a placed fault makes throw in a fault-free run, if it has one.
std::optional<Call> callAt(const Recording& r, const PlacedFault& fault) {
    const std::vector<Call> calls = callsFrom(r, fault.command, fault.operation);
    if (fault.nth < 1 || static_cast<std::size_t>(fault.nth) > calls.size()) return std::nullopt;
    return calls[static_cast<std::size_t>(fault.nth) - 1];
}

// An unload after the last command that writes more than it must at its
// fault (a deleteMe that throws too) breaks no promise play watches: the
// reproducer unloads with a command of its own, and the lines it must write
// follow that as expect lines.
std::optional<Reproduction::Expected> unloadExpectation(const Segment& at, const Breach& breach,
                                                        std::size_t commands) {
    if (at.kind != Segment::Kind::unload || breach.broken != Promise::handlerStopsAtFault)
        return std::nullopt;
    Reproduction::Expected expect{.command = commands, .lines = {}};
    for (const std::string& line : breach.expected)
        if (!isTrace(line)) expect.lines.push_back(line);
    return expect;
}

// A breach as a reproducer says it.
Reproduction::Shown shownOf(const Breach& breach,
                            std::optional<Reproduction::Expected> expect = std::nullopt) {
    return {.expected = joinedLines(breach.expected, "\n"),
            .came = breach.came.empty() ? breach.what
                                        : breach.what + ":\n" + joinedLines(breach.came, "\n"),
            .expect = std::move(expect)};
}

// How the commands with the fault break the promise `kind`, if they do.
std::optional<Reproduction::Shown> showsAgain(const std::filesystem::path& module,
                                              const std::string& name, Promise kind,
                                              const std::vector<Command>& commands,
                                              const std::optional<PlacedFault>& fault) {
    if (!fault) return std::nullopt;
    FaultFreeRun run(module, {name, commands});
    if (!run.problem().empty()) return std::nullopt;
    const std::optional<Call> call = callAt(run.clean(), *fault);
    if (!call) return std::nullopt;
    const std::optional<Breach> breach = run.breachWith(*call);
    if (!breach || breach->broken != kind) return std::nullopt;
    return shownOf(
        *breach, unloadExpectation(run.clean().segments[call->segment], *breach, commands.size()));
}

struct SweepFailure {
    std::string detail;
    std::optional<Reproduction> reproduction{};  // none where nothing was played
};

// What a failure found at `call` gives to be shrunk and written out: what
// was played, the fault's place, and how to tell the same failure again.
Reproduction reproductionOf(const std::filesystem::path& module, const Scenario& scenario,
                            const Recording& clean, const Call& call, const std::string& where,
                            const Breach& breach) {
    Reproduction::Shown shown = shownOf(
        breach, unloadExpectation(clean.segments[call.segment], breach, scenario.commands.size()));
    return Reproduction{
        .played = fmt::format("scenario {}, {}, made to throw", scenario.name, where),
        .commands = scenario.commands,
        .fault = placed(clean, call),
        .expected = std::move(shown.expected),
        .came = std::move(shown.came),
        .shows =
            [module, name = scenario.name, kind = breach.broken](
                const std::vector<Command>& commands, const std::optional<PlacedFault>& fault) {
                return showsAgain(module, name, kind, commands, fault);
            },
        .expect = std::move(shown.expect)};
}

// Plays one scenario with each of its host calls throwing in turn; the
// first broken promise, if any.
std::optional<SweepFailure> sweepScenario(const std::filesystem::path& module,
                                          const Scenario& scenario, SweepTally& tally) {
    FaultFreeRun run(module, scenario);
    if (auto problem = run.problem(); !problem.empty()) return SweepFailure{.detail = problem};
    for (const Call& call : callsOf(run.clean())) {
        const Segment& at = run.clean().segments[call.segment];
        ++tally.injected;
        ++(swallowerOf(at, call) != Swallower::none ? tally.swallowed : tally.reachedHost);
        const std::optional<Breach> breach = run.breachWith(call);
        if (!breach) continue;
        const bool isHook = at.kind == Segment::Kind::hook;
        const std::string where = fmt::format("call {} ({} #{}{})", tally.injected, call.operation,
                                              call.nth, isHook ? " in \"" + at.event + "\"" : "");
        return SweepFailure{
            .detail = where + ": " + breach->what,
            .reproduction = reproductionOf(module, scenario, run.clean(), call, where, *breach)};
    }
    return std::nullopt;
}

}  // namespace

CheckResult checkFaultSweep(const Options& options) {
    SweepTally tally;
    const auto scenarios = zanquil::scenarioSet();
    for (const Scenario& scenario : scenarios) {
        auto broken = sweepScenario(options.module, scenario, tally);
        if (!broken) continue;
        const std::string detail = fmt::format("scenario {}, {}", scenario.name, broken->detail);
        if (!broken->reproduction) return fail(detail);
        return fail(detail, std::move(*broken->reproduction));
    }
    return pass(
        fmt::format("{} faults injected over {} scenarios: {} reached the host, {} swallowed "
                    "where the contract allows; no leaked wrapper ({})",
                    tally.injected, scenarios.size(), tally.reachedHost, tally.swallowed,
                    zanquil::kScenarioSetNote));
}

}  // namespace host::validate
