// zanquil-host: loads a plugin module into the simulated game and plays a
// scenario against it, validates it, or takes commands one at a time in its
// console.
#include <csignal>
#include <cstring>
#include <iostream>
#include <variant>

#include "cli/command_line.h"
#include "cli/exit_status.h"
#include "cli/play.h"
#include "cli/stdout_buffer.h"
#include "cli/verdict_guard.h"
#include "console/console.h"
#include "pluginsdk/world.h"
#include "validate/runner/validator.h"

namespace {

using namespace host::cli;

// A write to standard output that failed, found at the latest when it is
// flushed at the end, fails the run whatever it did: its record is lost.
int checkedOutput(int status, const host::StdoutBuffer& output) {
    std::cout.flush();
    if (output.error() == 0) return status;
    std::cerr << "zanquil-host: cannot write to standard output: " << std::strerror(output.error())
              << '\n';
    return exitStatus(OutputLost{});
}

int run(const CommandLine& line) {
    const host::StdoutBuffer output;
    // Listing the checks or the operations has nothing to fail but output.
    int status = exitStatus(host::RunEnd{});
    switch (line.command) {
        case Subcommand::play: status = exitStatus(play(line.play)); break;
        case Subcommand::validate:
            status =
                exitStatus(host::validate::validate(line.checks, line.mode, std::cout, std::cerr));
            break;
        case Subcommand::validateChild: break;  // run by main, outside the buffer
        case Subcommand::listChecks: host::validate::listChecks(std::cout); break;
        case Subcommand::console: status = exitStatus(host::runConsole(line.console)); break;
        case Subcommand::operations:
            for (const char* operation : host::World::operations()) std::cout << operation << '\n';
            break;
    }
    return checkedOutput(status, output);
}

}  // namespace

// What escapes here is a fault of the host itself; std::terminate reports it
// louder than any ordinary exit status would.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
    const auto parsed = parseCommandLine(argc, argv);
    if (const ParseEnd* end = std::get_if<ParseEnd>(&parsed)) return exitStatus(*end);
    const CommandLine& line = std::get<CommandLine>(parsed);
#if !defined(_WIN32)
    // A closed pipe is a failed write to report, not a signal to die of.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    if (line.command == Subcommand::validateChild)
        return exitStatus(host::validate::runCheckForParent(line.childChannel, std::cerr));
    if (line.command != Subcommand::validate) return run(line);
    if (const std::optional<int> guarded = guardValidator()) return *guarded;
    const int status = run(line);
    tellVerdict(status);
    return status;
}
