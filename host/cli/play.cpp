#include "play.h"

#include <iostream>
#include <string>

#include "exit_status.h"
#include "profile.h"
#include "promise_lines.h"
#include "scenario.h"
#include "scenario_runner.h"
#include "stop_signals.h"
#include "world.h"

namespace host::cli {

using namespace host::exit_status;

int play(const PlayOptions& options) {
    const host::StopSignals stops;
    host::Scenario scenario;
    try {
        scenario = host::readScenarioFile(options.scenario);
    } catch (const host::ScenarioError& e) {
        // What was cut short by a request to stop is no fault of the scenario.
        if (const int signal = host::StopSignals::pending())
            return host::StopSignals::exitStatus(signal);
        std::cerr << e.what() << '\n';
        return kScenarioFailed;
    }
    if (const int signal = host::StopSignals::pending())
        return host::StopSignals::exitStatus(signal);

    host::World world{host::zanquil::kMarker};
    world.setSink(host::linesTo(std::cout));
    world.setTracing(options.trace);
    host::reportBrokenPromises(world);
    host::ScenarioRunner runner(world, options.module);
    if (!runner.loadAtStart(std::cerr)) return kModuleFailed;
    int status = 0;
    try {
        for (const host::Command& command : scenario.commands) {
            runner.run(scenario, command, options.echo);
            // Output that is lost ends the play: nothing after it could be
            // read. A request to stop is taken between two commands.
            if (!std::cout || host::StopSignals::pending()) break;
        }
    } catch (const host::LoadError& e) {
        std::cout.flush();
        std::cerr << e.what() << '\n';
        status = kModuleFailed;
    } catch (const host::ScenarioError& e) {
        std::cout.flush();
        std::cerr << e.what() << '\n';
        status = kScenarioFailed;
    }
    runner.finish();
    host::reportWrappersAfterUnload(world);
    const int signal = host::StopSignals::pending();
    return status == 0 && signal != 0 ? host::StopSignals::exitStatus(signal) : status;
}

}  // namespace host::cli
