// The threads check: the scenario set played with every call into the
// module watched for the threads it starts, the host calls made on other
// threads, and what a handler waits on and how much processor time it uses.
#include <map>
#include <string>

#include <fmt/format.h>

#include "pluginsdk/world.h"
#include "profile/profile.h"
#include "scenario/scenario_runner.h"
#include "validate/checks/check_functions.h"
#include "validate/checks/import_watch.h"
#include "validate/checks/joined_lines.h"
#include "validate/checks/module_call_watch.h"
#include "validate/checks/own_threads.h"
#include "validate/checks/wait_watch.h"
#include "validate/checks/zanquil/scenario_set.h"

namespace host::validate {

namespace {

// Each handler's worst processor time, in the order of their names, which
// the runs do not change.
std::string worstTimes(const std::map<std::string, double>& worstMs) {
    std::string out;
    for (const auto& [handler, ms] : worstMs)
        out += fmt::format("{}{} {:.3f} ms", out.empty() ? "" : ", ", handler, ms);
    return out.empty() ? "no handler ran" : out;
}

// A clock that moves in steps coarser than a handler's time is said to.
std::string stepNote(double clockStepMs) {
    constexpr double kFineMs = 0.01;
    if (clockStepMs <= kFineMs) return {};
    return fmt::format(", and the thread's clock moves in steps of {:.1f} ms here", clockStepMs);
}

// One scenario played under the watch: its first broken promises, or why
// it could not be played, or nothing.
std::string playWatched(const Options& options, const Scenario& scenario, WaitWatch& waits,
                        std::map<std::string, double>& worstMs, int& handlerRuns,
                        double clockStepMs) {
    World world{zanquil::kMarker};
    ModuleCallWatch watch(world, waits, options, worstMs, clockStepMs);
    ScenarioRunner runner(world, options.module);
    ImportWatch imports(waits);
    std::string problem;
    try {
        runner.load();
        imports.watch(options.module);
        for (const Command& c : scenario.commands) {
            if (!watch.broken().empty()) break;
            runner.run(scenario, c, false);
        }
    } catch (const LoadError& e) {
        problem = std::string("the module did not load: ") + e.what();
    } catch (const ScenarioError& e) {
        problem = std::string("a command failed: ") + e.what();
    }
    imports.restore();
    runner.finish();
    watch.afterUnload();
    handlerRuns += watch.handlerRuns();
    if (!watch.broken().empty()) return joinedLines(watch.broken(), "; ");
    return problem.empty() ? problem : fmt::format("{} ({})", problem, zanquil::kScenarioSetNote);
}

CheckResult watchScenarios(const Options& options, WaitWatch& waits) {
    std::map<std::string, double> worstMs;
    int handlerRuns = 0;
    const double clockStepMs = threadCpuStepMs();
    const auto scenarios = zanquil::scenarioSet();
    for (const Scenario& scenario : scenarios) {
        const std::string broken =
            playWatched(options, scenario, waits, worstMs, handlerRuns, clockStepMs);
        if (!broken.empty()) return fail(fmt::format("scenario {}: {}", scenario.name, broken));
    }
    const std::string waited =
        waits.unwatched().empty() ? "no waiting call in a handler" : waits.unwatched();
    return pass(fmt::format(
        "{} scenarios, {} handler runs: no thread started or left, every host call on the "
        "thread that called the module, {}; worst processor time of a handler: {} (limit {} "
        "ms{}) ({})",
        scenarios.size(), handlerRuns, waited, worstTimes(worstMs), options.handlerLimitMs,
        stepNote(clockStepMs), zanquil::kScenarioSetNote));
}

}  // namespace

CheckResult checkThreads(const Options& options) {
    CheckResult result;
    WaitWatch::run([&](WaitWatch& waits) { result = watchScenarios(options, waits); });
    return result;
}

}  // namespace host::validate
