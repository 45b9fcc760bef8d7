// The checks that play the scenario set: wrappers, and fault-sweep, which
// plays it again once for every host call with that call throwing.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "check.h"
#include "fault_positions.h"
#include "recording.h"
#include "scenario_set.h"
#include "transcript.h"

namespace host::validate {

namespace {

// Judges the plugin by comparing recordings of a scenario, each a row of segments with the lines
// written in them. The wrapper check reads one fault-free recording per scenario. The sweep lists
// the host calls of such a recording, plays the scenario again with one of them throwing, and
// compares the segments before, at and after the fault. That works only while plays repeat
// exactly, since a fault is addressed by operation and occurrence number. Both checks stop at the
// first broken promise.
constexpr const char* kSetNote = "scenarios drive ZanquilPlugin's own variables";

// Where a recording broke the wrapper promise, or empty.
std::string wrapperLeak(const Recording& r) {
    for (std::size_t i = 0; i < r.segments.size(); ++i) {
        const Segment& s = r.segments[i];
        if (s.kind == Segment::Kind::Hook && s.liveWrappersAfter != 0) {
            return fmt::format("{} wrappers still alive when hook run {} (\"{}\") returned",
                               s.liveWrappersAfter, i, s.event);
        }
    }
    if (r.liveWrappersAtEnd != 0)
        return fmt::format("{} wrappers alive after unload", r.liveWrappersAtEnd);
    return {};
}

// A load error is told first, since it explains whatever else went wrong. The sweep asks this of
// its fault-free recording only: in a faulted one a load error may be just what is expected.
std::string playProblem(const Recording& r) {
    if (!r.loadError.empty()) return "the module did not load: " + r.loadError;
    if (!r.scenarioError.empty()) return "a command failed: " + r.scenarioError;
    return {};
}

// One host call of a fault-free recording.
struct Call {
    std::size_t segment;
    std::size_t line;      // index of its trace line in the segment
    std::size_t position;  // among the segment's calls
    std::string operation;
    int nth;  // occurrence of the operation from the start
};

// Numbers the calls in two ways: position starts at 0 in each segment, while nth starts at 1 and
// runs on through the whole recording. If load calls A, B and the next segment calls A, that last
// call has position 0 and nth 2, so the fault {A, 2} hits it and not the first A.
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

// The same trace lines in the same order as callsOf sees them, so a call's position indexes this
// list too.
std::vector<std::string> operationsOf(const Segment& s) {
    std::vector<std::string> out;
    for (const auto& line : s.lines)
        if (isTrace(line)) out.push_back(traceOperation(line));
    return out;
}

// Compares the half-open range [from, to). A recording too short to hold it counts as different,
// and an empty range within both counts as the same, as after a fault in the last segment.
bool sameSegments(const Recording& a, const Recording& b, std::size_t from, std::size_t to) {
    if (a.segments.size() < to || b.segments.size() < to) return false;
    for (std::size_t i = from; i < to; ++i)
        if (a.segments[i].lines != b.segments[i].lines) return false;
    return true;
}

// One tally runs through all scenarios, so injected also numbers the call in a failure message.
// Each fault adds to exactly one of the other two, which together make up injected.
struct SweepTally {
    int injected = 0;
    int reachedHost = 0;
    int swallowed = 0;
};

// Plays one scenario with each of its host calls throwing in turn; the
// first broken promise, or empty.
std::string sweepScenario(const std::filesystem::path& module, const Scenario& scenario,
                          SweepTally& tally) {
    const Recording clean = record(module, scenario);
    if (auto problem = playProblem(clean); !problem.empty()) return problem;
    // Several calls of one hook run can be gate faults; they share one reference, recorded when
    // first needed.
    std::map<int, Recording> closedGate;  // by hook run: the reference for a gate fault

    for (const Call& call : callsOf(clean)) {
        const Segment& at = clean.segments[call.segment];
        const bool isHook = at.kind == Segment::Kind::Hook;
        // Decided from the fault-free segment, so what the faulted run does cannot sway what is
        // expected of it. Faults in other segments than hook runs are expected to get out.
        const Swallower swallower =
            isHook ? swallowerAt(at.event, operationsOf(at), call.position) : Swallower::None;
        const bool swallowed = swallower != Swallower::None;
        const Recording faulted = record(module, scenario, {Fault{call.operation, call.nth}, {}});
        ++tally.injected;
        ++(swallowed ? tally.swallowed : tally.reachedHost);
        auto where = [&](const std::string& what) {
            return fmt::format("call {} ({} #{}{}): {}", tally.injected, call.operation, call.nth,
                               isHook ? " in \"" + at.event + "\"" : "", what);
        };

        // Until the run repeats the fault-free one up to this segment, the nth occurrence need not
        // be the same call, and the comparisons below would mean nothing.
        if (!sameSegments(clean, faulted, 0, call.segment))
            return where("the run differs before the fault");
        if (faulted.segments.size() <= call.segment) return where("the faulted step left no trace");
        const Segment& hit = faulted.segments[call.segment];
        std::vector<std::string> expected(at.lines.begin(), at.lines.begin() + call.line + 1);
        if (isHook && !swallowed) {
            expected.push_back(hookExceptionLine(at.event, injectedFault(call.operation)));
        }
        if (at.kind == Segment::Kind::Unload) {
            expected.push_back(unloadExceptionLine(injectedFault(call.operation)));
        }
        if (at.kind == Segment::Kind::Load) {
            // The host undoes a failed onLoad with onUnload, so calls may follow.
            if (faulted.loadError.find(injectedFault(call.operation)) == std::string::npos)
                return where("the load did not fail with the injected fault");
            // Only the beginning must match here, because the lines of the undoing may follow.
            if (hit.lines.size() < expected.size() ||
                !std::equal(expected.begin(), expected.end(), hit.lines.begin()))
                return where("the load went otherwise up to the fault");
            if (faulted.hooksAtEnd != 0) return where("the failed load left hooks behind");
        } else if (hit.lines != expected) {
            if (isHook && swallowed && hit.threw)
                return where("the exception reached the host, but the contract swallows it here");
            if (isHook && !swallowed && !hit.threw)
                return where(
                    "the exception was swallowed, but the contract lets it reach the host");
            return where(
                fmt::format("the handler went on after the fault: wrote {} lines, expected {}",
                            hit.lines.size(), expected.size()));
        }
        // Asked of every fault that came this far, swallowed or not: unwinding must release the
        // wrappers just as a normal return does.
        if (auto leak = wrapperLeak(faulted); !leak.empty()) return where(leak);

        // When the fault reaches the host, the later segments are not compared.
        if (!swallowed) continue;
        // A swallowed fault leaves the plugin as the clean run (ball) or as a
        // closed gate (gate) would: the rest of the run must match it.
        int hookRun = 0;
        // Counts the hook runs before the faulted one, which gives its index from 0. With load,
        // hook, hook and the fault in the third segment, hookRun is 1.
        for (std::size_t i = 0; i < call.segment; ++i)
            if (clean.segments[i].kind == Segment::Kind::Hook) ++hookRun;
        const Recording* reference = &clean;
        if (swallower == Swallower::Gate) {
            auto it = closedGate.find(hookRun);
            // Recorded without a fault but with the gate closed at that hook run. The pointer
            // taken below stays good, as a map does not move its elements when others are added.
            if (it == closedGate.end())
                it = closedGate.emplace(hookRun, record(module, scenario, {{}, hookRun})).first;
            reference = &it->second;
        }
        const std::size_t end = reference->segments.size();
        // The faulted segment itself is left out: it was held against expected above, and the
        // reference went through it differently.
        if (faulted.segments.size() != end ||
            !sameSegments(*reference, faulted, call.segment + 1, end))
            return where(
                "after the swallowed fault the plugin does not go on as the contract says");
    }
    return {};
}

}  // namespace

CheckResult checkWrappers(const Options& options) {
    int runs = 0;
    int tables = 0;
    const auto scenarios = scenarioSet();
    for (const Scenario& scenario : scenarios) {
        const Recording r = record(options.module, scenario);
        if (auto problem = playProblem(r); !problem.empty())
            return fail(fmt::format("scenario {}: {} ({})", scenario.name, problem, kSetNote));
        if (auto leak = wrapperLeak(r); !leak.empty())
            return fail(fmt::format("scenario {}: {}", scenario.name, leak));
        // Checked before the sum below, so the tables counted there are all that were asked for.
        if (r.tablesWithOutputs != 0) {
            return fail(fmt::format(
                "scenario {}: {} of {} variable tables were asked for with outputs, "
                "GetAllSequenceVariables(true); the contract asks with false",
                scenario.name, r.tablesWithOutputs, r.tablesWithOutputs + r.tablesWithoutOutputs));
        }
        for (const Segment& s : r.segments) runs += s.kind == Segment::Kind::Hook;
        tables += r.tablesWithoutOutputs;
    }
    return pass(
        fmt::format("{} scenarios, {} hook runs, no wrapper alive when a handler returned; "
                    "{} variable tables asked for, each with false ({})",
                    scenarios.size(), runs, tables, kSetNote));
}

CheckResult checkFaultSweep(const Options& options) {
    SweepTally tally;
    const auto scenarios = scenarioSet();
    for (const Scenario& scenario : scenarios) {
        if (auto broken = sweepScenario(options.module, scenario, tally); !broken.empty())
            return fail(fmt::format("scenario {}, {}", scenario.name, broken));
    }
    return pass(fmt::format(
        "{} faults injected over {} scenarios: {} reached the host, {} swallowed "
        "where the contract allows; no leaked wrapper ({})",
        tally.injected, scenarios.size(), tally.reachedHost, tally.swallowed, kSetNote));
}

}  // namespace host::validate
