// The fault-sweep check: the scenario set played again once for every host
// call with that call throwing, each run judged against the fault-free one.
#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "checks/check_functions.h"
#include "checks/zanquil/fault_positions.h"
#include "checks/recording.h"
#include "checks/zanquil/scenario_set.h"
#include "transcript.h"

namespace host::validate {

namespace {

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

// What a faulted run broke (nothing when it kept every promise), with what
// was expected and what came where it went wrong.
struct Verdict {
    std::optional<Promise> broken;
    std::string what;
    std::vector<std::string> expected, came;
};

std::string joinedLines(const std::vector<std::string>& lines) {
    if (lines.empty()) return "(no line)";
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}

std::vector<std::string> linesOf(const Recording& r, std::size_t from, std::size_t to) {
    std::vector<std::string> out;
    for (std::size_t i = from; i < std::min(to, r.segments.size()); ++i)
        out.insert(out.end(), r.segments[i].lines.begin(), r.segments[i].lines.end());
    return out;
}

// Where the contract lets the handler swallow a fault at this call.
Swallower swallowerOf(const Segment& at, const Call& call) {
    if (at.kind != Segment::Kind::Hook) return Swallower::None;
    return swallowerAt(at.event, operationsOf(at), call.position);
}

// The lines the faulted step must write: the fault-free step's up to the
// call that throws, then the host's line for an exception that reaches it.
std::vector<std::string> expectedAtFault(const Segment& at, const Call& call, bool swallowed) {
    std::vector<std::string> expected(
        at.lines.begin(), at.lines.begin() + static_cast<std::ptrdiff_t>(call.line) + 1);
    const std::string fault = injectedFault(call.operation);
    expected.back() = asThrown(expected.back(), fault);
    if (at.kind == Segment::Kind::Hook && !swallowed)
        expected.push_back(hookExceptionLine(at.event, fault));
    if (at.kind == Segment::Kind::Unload) expected.push_back(unloadExceptionLine(fault));
    return expected;
}

// The faulted step against the lines expected at its fault.
Verdict judgeFaultedStep(const Segment& at, const Call& call, bool swallowed,
                         const Recording& faulted) {
    const Segment& hit = faulted.segments[call.segment];
    const std::vector<std::string> expected = expectedAtFault(at, call, swallowed);
    if (at.kind == Segment::Kind::Load) {
        // The host undoes a failed onLoad with onUnload, so calls may follow.
        if (faulted.loadError.find(injectedFault(call.operation)) == std::string::npos)
            return {Promise::loadFailsWithFault,
                    "the load did not fail with the injected fault",
                    {"cannot load module: " + injectedFault(call.operation)},
                    {faulted.loadError.empty() ? "the module loaded" : faulted.loadError}};
        if (hit.lines.size() < expected.size() ||
            !std::equal(expected.begin(), expected.end(), hit.lines.begin()))
            return {Promise::loadSameUpToFault, "the load went otherwise up to the fault", expected,
                    hit.lines};
        if (faulted.hooksAtEnd != 0)
            return {Promise::failedLoadLeavesNoHook,
                    "the failed load left hooks behind",
                    {"no hook"},
                    {fmt::format("{} hooks", faulted.hooksAtEnd)}};
        return {};
    }
    if (hit.lines == expected) return {};
    const bool isHook = at.kind == Segment::Kind::Hook;
    if (isHook && swallowed && hit.threw)
        return {Promise::faultSwallowedWhereContractSays,
                "the exception reached the host, but the contract swallows it here", expected,
                hit.lines};
    if (isHook && !swallowed && !hit.threw)
        return {Promise::faultReachesHostWhereContractSays,
                "the exception was swallowed, but the contract lets it reach the host", expected,
                hit.lines};
    return {Promise::handlerStopsAtFault,
            fmt::format("the handler went on after the fault: wrote {} lines, expected {}",
                        hit.lines.size(), expected.size()),
            expected, hit.lines};
}

// A swallowed fault leaves the plugin as the clean run (ball) or as a closed
// gate (gate) would: the rest of the run must match that reference. The
// closed-gate run is made once per hook run and kept in `closedGate`.
Verdict judgeRestOfRun(const std::filesystem::path& module, const Scenario& scenario,
                       const Recording& clean, const Call& call, Swallower swallower,
                       const Recording& faulted, std::map<int, Recording>& closedGate) {
    int hookRun = 0;
    for (std::size_t i = 0; i < call.segment; ++i)
        if (clean.segments[i].kind == Segment::Kind::Hook) ++hookRun;
    const Recording* reference = &clean;
    if (swallower == Swallower::Gate) {
        auto it = closedGate.find(hookRun);
        if (it == closedGate.end())
            it = closedGate.emplace(hookRun, record(module, scenario, {{}, hookRun})).first;
        reference = &it->second;
    }
    const std::size_t end = reference->segments.size();
    if (faulted.segments.size() != end || !sameSegments(*reference, faulted, call.segment + 1, end))
        return {Promise::goesOnAfterSwallowedFault,
                "after the swallowed fault the plugin does not go on as the contract says",
                linesOf(*reference, call.segment + 1, end),
                linesOf(faulted, call.segment + 1, faulted.segments.size())};
    return {};
}

// Judges the run with `call` made to throw against the fault-free run: the
// same up to the fault, the lines expected at it, no wrapper left, and after
// a swallowed fault the rest of the run as the contract says.
Verdict judge(const std::filesystem::path& module, const Scenario& scenario, const Recording& clean,
              const Call& call, const Recording& faulted, std::map<int, Recording>& closedGate) {
    const Segment& at = clean.segments[call.segment];
    const Swallower swallower = swallowerOf(at, call);
    if (!sameSegments(clean, faulted, 0, call.segment))
        return {Promise::sameRunBeforeFault, "the run differs before the fault",
                linesOf(clean, 0, call.segment), linesOf(faulted, 0, call.segment)};
    if (faulted.segments.size() <= call.segment)
        return {Promise::faultedStepTraced, "the faulted step left no trace", {}, {}};
    if (Verdict step = judgeFaultedStep(at, call, swallower != Swallower::None, faulted);
        step.broken)
        return step;
    if (auto leak = wrapperLeak(faulted))
        return {leak->kind, leak->text, {"no wrapper alive when a handler returns"}, {}};
    if (swallower == Swallower::None) return {};
    return judgeRestOfRun(module, scenario, clean, call, swallower, faulted, closedGate);
}

// The fault's place as a `fail` command would put it: its command, and the
// how-manyth call of its operation from that command on.
PlacedFault placed(const Recording& r, const Call& call) {
    const int command = r.segments[call.segment].command;
    int nth = 0;
    for (const Call& c : callsOf(r)) {
        if (r.segments[c.segment].command < command || c.operation != call.operation) continue;
        ++nth;
        if (c.segment == call.segment && c.line == call.line) break;
    }
    return {call.operation, command, nth};
}

// The call a placed fault makes throw in a fault-free run, if it has one.
std::optional<Call> callAt(const Recording& r, const PlacedFault& fault) {
    int nth = 0;
    for (const Call& c : callsOf(r)) {
        if (r.segments[c.segment].command < fault.command || c.operation != fault.operation)
            continue;
        if (++nth == fault.nth) return c;
    }
    return std::nullopt;
}

// A verdict as a reproducer says it.
Reproduction::Shown shownOf(const Verdict& verdict) {
    return {joinedLines(verdict.expected),
            verdict.came.empty() ? verdict.what : verdict.what + ":\n" + joinedLines(verdict.came)};
}

// How the commands with the fault break the promise `kind`, if they do.
std::optional<Reproduction::Shown> showsAgain(const std::filesystem::path& module,
                                              const std::string& name, Promise kind,
                                              const std::vector<Command>& commands,
                                              const std::optional<PlacedFault>& fault) {
    if (!fault) return std::nullopt;
    const Scenario scenario{name, commands};
    const Recording clean = record(module, scenario);
    if (!playProblem(clean).empty()) return std::nullopt;
    const std::optional<Call> call = callAt(clean, *fault);
    if (!call) return std::nullopt;
    const Recording faulted = record(module, scenario, {Fault{call->operation, call->nth}, {}});
    std::map<int, Recording> closedGate;
    const Verdict verdict = judge(module, scenario, clean, *call, faulted, closedGate);
    if (verdict.broken != kind) return std::nullopt;
    return shownOf(verdict);
}

struct SweepFailure {
    std::string detail;
    Reproduction reproduction;
};

// What a failure found at `call` gives to be shrunk and written out: what
// was played, the fault's place, and how to tell the same failure again.
Reproduction reproductionOf(const std::filesystem::path& module, const Scenario& scenario,
                            const Recording& clean, const Call& call, const std::string& where,
                            const Verdict& verdict) {
    Reproduction::Shown shown = shownOf(verdict);
    return Reproduction{
        fmt::format("scenario {}, {}, made to throw", scenario.name, where),
        scenario.commands,
        placed(clean, call),
        std::move(shown.expected),
        std::move(shown.came),
        [module, name = scenario.name, kind = *verdict.broken](
            const std::vector<Command>& commands, const std::optional<PlacedFault>& fault) {
            return showsAgain(module, name, kind, commands, fault);
        }};
}

// Plays one scenario with each of its host calls throwing in turn; the
// first broken promise, if any.
std::optional<SweepFailure> sweepScenario(const std::filesystem::path& module,
                                          const Scenario& scenario, SweepTally& tally) {
    const Recording clean = record(module, scenario);
    if (auto problem = playProblem(clean); !problem.empty()) return SweepFailure{problem, {}};
    std::map<int, Recording> closedGate;  // by hook run: the reference for a gate fault

    for (const Call& call : callsOf(clean)) {
        const Segment& at = clean.segments[call.segment];
        const Recording faulted = record(module, scenario, {Fault{call.operation, call.nth}, {}});
        ++tally.injected;
        ++(swallowerOf(at, call) != Swallower::None ? tally.swallowed : tally.reachedHost);
        const Verdict verdict = judge(module, scenario, clean, call, faulted, closedGate);
        if (!verdict.broken) continue;
        const bool isHook = at.kind == Segment::Kind::Hook;
        const std::string where = fmt::format("call {} ({} #{}{})", tally.injected, call.operation,
                                              call.nth, isHook ? " in \"" + at.event + "\"" : "");
        return SweepFailure{where + ": " + verdict.what,
                            reproductionOf(module, scenario, clean, call, where, verdict)};
    }
    return std::nullopt;
}

}  // namespace

CheckResult checkFaultSweep(const Options& options) {
    SweepTally tally;
    const auto scenarios = scenarioSet();
    for (const Scenario& scenario : scenarios) {
        auto broken = sweepScenario(options.module, scenario, tally);
        if (!broken) continue;
        const std::string detail = fmt::format("scenario {}, {}", scenario.name, broken->detail);
        if (!broken->reproduction.shows) return fail(detail);
        return fail(detail, std::move(broken->reproduction));
    }
    return pass(fmt::format(
        "{} faults injected over {} scenarios: {} reached the host, {} swallowed "
        "where the contract allows; no leaked wrapper ({})",
        tally.injected, scenarios.size(), tally.reachedHost, tally.swallowed, kScenarioSetNote));
}

}  // namespace host::validate
