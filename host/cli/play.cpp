#include "play.h"

#include <iostream>
#include <string>

#include "exit_status.h"
#include "promise_lines.h"
#include "scenario.h"
#include "scenario_runner.h"
#include "world.h"

namespace host::cli {

using namespace host::exit_status;

int play(const PlayOptions& options) {
    host::Scenario scenario;
    try {
        scenario = host::readScenarioFile(options.scenario);
    } catch (const host::ScenarioError& e) {
        std::cerr << e.what() << '\n';
        return kScenarioFailed;
    }

    host::World world;
    world.setSink(host::linesTo(std::cout));
    world.setTracing(options.trace);
    host::reportBrokenPromises(world);
    host::ScenarioRunner runner(world, options.module);
    if (!runner.loadAtStart(std::cerr)) return kModuleFailed;
    int status = 0;
    try {
        for (const host::Command& command : scenario.commands) {
            runner.run(scenario, command, options.echo);
            // Output that is lost ends the play: nothing after it could be read.
            if (!std::cout) break;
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
    return status;
}

}  // namespace host::cli
