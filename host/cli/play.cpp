#include "cli/play.h"

#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "pluginsdk/quoted.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"
#include "scenario/expectations.h"
#include "scenario/held_scenario.h"
#include "scenario/promise_lines.h"
#include "scenario/scenario.h"
#include "scenario/scenario_runner.h"
#include "scenario/set_names.h"
#include "scenario/stop_signals.h"
#include "validate/checks/zanquil/fault_positions.h"

namespace host::cli {

namespace {

// Where ZanquilPlugin's contract lets a handler swallow a fault, as the
// validator's fault sweep judges it.
bool swallowAllowed(std::string_view event, std::span<const std::string> calls,
                    std::size_t position) {
    return host::zanquil::swallowerAt(event, calls, position) != host::zanquil::Swallower::none;
}

// The plugin's console variables, as the host expects them before the
// module is loaded: a scenario that sets one the console's way is told the
// scenario's way.
host::Vocabulary scenarioVocabulary() {
    host::Vocabulary vocabulary;
    for (const host::CvarRegistration& r : host::zanquil::cvars()) {
        vocabulary.variables.push_back(r.name);
        if (host::takesNumber(r)) vocabulary.numbers.push_back(r.name);
    }
    return vocabulary;
}

// Plays every command, each checked against its expect lines, until the
// end, lost output or a request to stop; throws as the runner throws.
void playCommands(const host::HeldScenario& held, host::ScenarioRunner& runner,
                  host::Expectations& expectations, bool echo) {
    const host::Scenario scenario{held.name(), {}};
    host::HeldScenario::Reader commands = held.reader();
    while (const auto command = commands.next()) {
        expectations.next(*command);
        if (command->op == host::Command::Op::expect) continue;
        runner.run(scenario, *command, echo);
        // Output that is lost ends the play: nothing after it could be
        // read. A request to stop is taken between two commands.
        if (!std::cout || host::StopSignals::pending()) return;
    }
    expectations.end();
}

// Loads the module and checks every `set` line's variable against its
// registrations: those wrong and the lines that do not parse (`mistakes`)
// are listed at once on standard error, and then nothing plays. False, with
// how the run ends in `end`, when the play cannot begin.
bool readyToPlay(const std::string& mistakes, const std::string& scenario,
                 const host::SetNames& names, host::ScenarioRunner& runner, host::World& world,
                 RunEnd& end) {
    end.kind = RunEnd::Kind::scenarioFailed;
    // A module that cannot be loaded names no registrations: the lines that
    // do not parse stand alone, as they would before any load.
    std::ostringstream unused;
    if (!mistakes.empty() && (!names.any() || !runner.loadAtStart(unused))) {
        std::cerr << mistakes << '\n';
        return false;
    }
    if (mistakes.empty() && !runner.loadAtStart(std::cerr)) {
        end.kind = RunEnd::Kind::moduleFailed;
        return false;
    }
    std::string wrong = mistakes;
    const std::string unregistered = names.unregistered(scenario, world.consoleRegistry());
    if (!unregistered.empty()) wrong += (wrong.empty() ? "" : "\n") + unregistered;
    if (wrong.empty()) {
        end.kind = RunEnd::Kind::finished;
        return true;
    }
    runner.finish();
    std::cout.flush();
    std::cerr << wrong << '\n';
    return false;
}

}  // namespace

RunEnd play(const PlayOptions& options) {
    const host::StopSignals stops;
    std::optional<host::HeldScenario> held;
    host::SetNames names;
    std::string mistakes;
    try {
        held.emplace(host::readScenarioFile(options.scenario, scenarioVocabulary(),
                                            [&](const host::Command& c) { names.note(c); }));
    } catch (const host::ScenarioError& e) {
        // What was cut short by a request to stop is no fault of the scenario.
        if (const int signal = host::StopSignals::pending()) return RunEnd::stoppedBy(signal);
        mistakes = e.what();
    }
    if (const int signal = host::StopSignals::pending()) return RunEnd::stoppedBy(signal);

    host::World world{host::zanquil::kMarker};
    // Named as the scenario's messages name it: held is empty when a line
    // is wrong, and the expectations are then never judged.
    host::Expectations expectations(host::shownWhole(options.scenario),
                                    [&world](const std::string& line) { world.emit(line); });
    host::writeLinesTo(world, std::cout,
                       [&expectations](const std::string& line) { expectations.seen(line); });
    world.setTracing(options.trace);
    host::PromiseWatch promises(world, swallowAllowed);
    host::ScenarioRunner runner(world, options.module);
    promises.watch(runner);
    RunEnd end;
    if (!readyToPlay(mistakes, host::shownWhole(options.scenario), names, runner, world, end))
        return end;
    try {
        playCommands(*held, runner, expectations, options.echo);
    } catch (const host::LoadError& e) {
        std::cout.flush();
        std::cerr << e.what() << '\n';
        end.kind = RunEnd::Kind::moduleFailed;
    } catch (const host::ScenarioError& e) {
        std::cout.flush();
        std::cerr << e.what() << '\n';
        end.kind = RunEnd::Kind::scenarioFailed;
    }
    runner.finish();
    promises.afterUnload();
    if (end.kind != RunEnd::Kind::finished) return end;
    // A failure is told before a request to stop that came after it.
    if (promises.broken() != 0 || expectations.broken() != 0) return {RunEnd::Kind::promiseBroken};
    const int signal = host::StopSignals::pending();
    return signal != 0 ? RunEnd::stoppedBy(signal) : end;
}

}  // namespace host::cli
