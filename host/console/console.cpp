#include "console.h"

#include <algorithm>
#include <iostream>

#include "console_session.h"
#include "exit_status.h"
#include "line_editor.h"
#include "profile.h"
#include "scenario_runner.h"
#include "world.h"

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
    for (const CvarRegistration& r : world.registrations())
        words.consoleVariables.push_back(r.name);
    for (const char* operation : World::operations()) words.operations.emplace_back(operation);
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

int runConsole(const ConsoleOptions& options) {
    World world{zanquil::kMarker};
    world.setSink(linesTo(std::cout));
    world.setTracing(options.trace);
    ScenarioRunner runner(world, options.module);
    if (!runner.loadAtStart(std::cerr)) return exit_status::kModuleFailed;
    const bool terminal = isTerminal(0);
    ConsoleSession session(world, runner, options.echo, std::cerr);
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
            const ConsoleSession::Step step = session.handle(*line, ++number);
            if (step == ConsoleSession::Step::Quit) break;
            failed = failed || step == ConsoleSession::Step::Failed;
        }
    } catch (const ScenarioError& e) {
        std::cout.flush();
        std::cerr << e.what() << '\n';
        unreadable = true;
    }
    runner.finish();
    // A person at a terminal sees each failed line; a script has the status.
    return unreadable || (failed && !terminal) ? exit_status::kScenarioFailed : 0;
}

}  // namespace host
