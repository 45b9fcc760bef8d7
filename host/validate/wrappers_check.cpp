// The wrappers check: the scenario set played once, looking at the wrappers
// left alive and at how the variable tables were asked for.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "check.h"
#include "recording.h"
#include "scenario_set.h"

namespace host::validate {

// Records each scenario against the module and stops at the first that fails to play, leaves a
// wrapper alive or asks for a variable table with outputs. Play problems are tested first, so the
// later tests look only at recordings that ran properly. When all scenarios pass, the totals
// gathered along the way go into the result's detail.
CheckResult checkWrappers(const Options& options) {
    int runs = 0;
    int tables = 0;
    const auto scenarios = scenarioSet();
    for (const Scenario& scenario : scenarios) {
        const Recording r = record(options.module, scenario);
        if (auto problem = playProblem(r); !problem.empty())
            return fail(
                fmt::format("scenario {}: {} ({})", scenario.name, problem, kScenarioSetNote));
        if (auto leak = wrapperLeak(r); !leak.empty())
            return fail(fmt::format("scenario {}: {}", scenario.name, leak),
                        wrapperLeakReproduction(options.module, scenario, leak));
        if (r.tablesWithOutputs != 0) {
            const std::string asked = fmt::format(
                "{} of {} variable tables were asked for with outputs, "
                "GetAllSequenceVariables(true)",
                r.tablesWithOutputs, r.tablesWithOutputs + r.tablesWithoutOutputs);
            // The reproduction's function replays whatever commands it is given and holds only if
            // they still play without a problem and still show such a request. It captures module
            // and name by value because the result carries it out of this loop.
            return fail(
                fmt::format("scenario {}: {}; the contract asks with false", scenario.name, asked),
                Reproduction{
                    "scenario " + scenario.name, scenario.commands, std::nullopt,
                    "every variable table asked for without outputs, "
                    "GetAllSequenceVariables(false)",
                    asked,
                    [module = options.module, name = scenario.name](
                        const std::vector<Command>& commands, const std::optional<PlacedFault>&) {
                        const Recording again = record(module, {name, commands});
                        return playProblem(again).empty() && again.tablesWithOutputs != 0;
                    }});
        }
        // The comparison adds 1 for a hook segment and 0 for another kind.
        for (const Segment& s : r.segments) runs += s.kind == Segment::Kind::Hook;
        // No table was asked for with outputs once this is reached, so this count covers them all.
        tables += r.tablesWithoutOutputs;
    }
    return pass(
        fmt::format("{} scenarios, {} hook runs, no wrapper alive when a handler returned; "
                    "{} variable tables asked for, each with false ({})",
                    scenarios.size(), runs, tables, kScenarioSetNote));
}

}  // namespace host::validate
