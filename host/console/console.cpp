#include "console/console.h"

#include <algorithm>
#include <iostream>

#include "console/console_session.h"
#include "console/line_editor.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"
#include "scenario/scenario_runner.h"
#include "scenario/stop_signals.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace host {

namespace {

bool isTerminal(int fd) {
#if defined(_WIN32)
    return _isatty(fd) != 0;
#else
    return ::isatty(fd) != 0;
#endif
}

CompletionWords completionWords(const World& world) {
    CompletionWords words;
    for (const CvarRegistration& r : world.registrations()) {
        words.consoleVariables.push_back(r.name);
        // A name registered again takes its latest bounds.
        const CvarRegistration& latest = world.findCvar(r.name)->registration;
        if (latest.hasMin && latest.hasMax && latest.min == 0 && latest.max == 1)
            words.boolVariables.push_back(r.name);
    }
    for (const char* operation : World::operations()) words.operations.emplace_back(operation);
    for (int side : {0, 1}) words.scores[side] = std::to_string(world.gameState().score(side));
    return words;
}

std::unique_ptr<LineInput> inputFor(const World& world, bool terminal) {
    // Editing needs the terminal on both sides: it draws the line it edits.
    if (terminal && isTerminal(1)) {
        if (auto editor = lineEditor([&world] { return completionWords(world); })) return editor;
    }
    return plainInput(terminal);
}

}  // namespace

RunEnd runConsole(const ConsoleOptions& options) {
    const StopSignals stops;
    World world{zanquil::kMarker};
    writeLinesTo(world, std::cout);
    world.setTracing(options.trace);
    ScenarioRunner runner(world, options.module);
    if (!runner.loadAtStart(std::cerr)) return {RunEnd::Kind::moduleFailed};
    const bool terminal = isTerminal(0);
    ConsoleSession session(world, runner, options.echo, std::cerr);
    writeLinesTo(world, std::cout, [&session](const std::string& line) { session.seen(line); });
    // At a terminal Ctrl-C drops the line being typed, and one pressed while
    // a line ran has nothing to drop; any other request to stop ends the
    // console after the line it runs, as it ends play.
    const auto stopping = [terminal] {
        if (terminal) StopSignals::takeInterrupt();
        return StopSignals::pending() != 0;
    };
    bool failed = false;
    bool unreadable = false;
    try {
        const std::unique_ptr<LineInput> input = inputFor(world, terminal);
        int number = 0;
        for (;;) {
            // Everything the world wrote (the load's lines at the start, each
            // line's effects after) is out before the console waits for input,
            // at a terminal and to a script alike.
            std::cout.flush();
            // Output that is lost ends the console: nothing after it could be read.
            if (!std::cout) break;
            const auto line = input->next();
            if (!line) break;
            // A line whose reading a request to stop cut short is not run.
            if (stopping()) break;
            ++number;
            const ConsoleSession::Step step =
                terminal ? session.handleTyped(*line, number) : session.handle(*line, number);
            if (step == ConsoleSession::Step::quit || stopping()) break;
            failed = failed || step == ConsoleSession::Step::failed;
        }
    } catch (const ScenarioError& e) {
        std::cout.flush();
        if (!StopSignals::pending()) {
            std::cerr << e.what() << '\n';
            unreadable = true;
        }
    }
    runner.finish();
    if (const int signal = StopSignals::pending()) return RunEnd::stoppedBy(signal);
    // A person at a terminal sees each failed line; a script has the status.
    return {unreadable || (failed && !terminal) ? RunEnd::Kind::scenarioFailed
                                                : RunEnd::Kind::finished};
}

}  // namespace host
