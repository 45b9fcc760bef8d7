// The wrappers check: the scenario set played once, looking at the wrappers
// left alive and at how the variable tables were asked for.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "pluginsdk/transcript.h"
#include "validate/checks/check_functions.h"
#include "validate/checks/recording.h"
#include "validate/checks/zanquil/scenario_set.h"

namespace host::validate {

namespace {

constexpr const char* kTablesExpected =
    "every variable table asked for without outputs, GetAllSequenceVariables(false)";

// The second argument is the total of both kinds: 2 asked with outputs and 3 without are passed as
// 2 and 5.
std::string askedWithOutputs(const Recording& r) {
    return tablesWithOutputsText(r.tablesWithOutputs, r.tablesWithOutputs + r.tablesWithoutOutputs);
}

// Packs the failure with a `shows` function that plays whatever commands it is given and tells
// whether the failure still comes. It captures copies of the path and the name, so it does not
// depend on the references passed here.
Reproduction tablesReproduction(const std::filesystem::path& module, const Scenario& scenario,
                                const std::string& asked) {
    return {.played = "scenario " + scenario.name,
            .commands = scenario.commands,
            .expected = kTablesExpected,
            .came = asked,
            .shows = [module, name = scenario.name](
                         const std::vector<Command>& commands,
                         const std::optional<PlacedFault>&) -> std::optional<Reproduction::Shown> {
                const Recording again = record(module, {name, commands});
                // A replay that has a play problem does not count as this failure, nor does one
                // with no table asked for with outputs. The text returned comes from the replay,
                // so its counts can differ from those in `came`.
                if (!playProblem(again).empty() || again.tablesWithOutputs == 0)
                    return std::nullopt;
                return Reproduction::Shown{kTablesExpected, askedWithOutputs(again)};
            }};
}

}  // namespace

// Stops at the first failure. In each scenario a play problem is looked for first, then a wrapper
// left alive, then tables asked for with outputs, so a run with several of these reports the
// earliest in that order.
CheckResult checkWrappers(const Options& options) {
    int runs = 0;
    int tables = 0;
    const auto scenarios = zanquil::scenarioSet();
    for (const Scenario& scenario : scenarios) {
        const Recording r = record(options.module, scenario);
        if (auto problem = playProblem(r); !problem.empty())
            return fail(fmt::format("scenario {}: {} ({})", scenario.name, problem,
                                    zanquil::kScenarioSetNote));
        if (auto leak = wrapperLeak(r))
            return fail(fmt::format("scenario {}: {}", scenario.name, leak->text),
                        wrapperLeakReproduction(options.module, scenario, *leak));
        if (r.tablesWithOutputs != 0) {
            const std::string asked = askedWithOutputs(r);
            return fail(
                fmt::format("scenario {}: {}; the contract asks with false", scenario.name, asked),
                tablesReproduction(options.module, scenario, asked));
        }
        // The comparison adds 1 for a hook segment and 0 for another kind.
        for (const Segment& s : r.segments) runs += s.kind == Segment::Kind::hook;
        // No table was asked for with outputs once this line is reached, so this count is the
        // scenario's whole number of tables.
        tables += r.tablesWithoutOutputs;
    }
    return pass(
        fmt::format("{} scenarios, {} hook runs, no wrapper alive when a handler returned; "
                    "{} variable tables asked for, each with false ({})",
                    scenarios.size(), runs, tables, zanquil::kScenarioSetNote));
}

}  // namespace host::validate
