// zanquil-host: loads a plugin module into the simulated game and plays a
// scenario against it, or takes commands one at a time in its console.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <CLI/CLI.hpp>

#include "console.h"
#include "program_path.h"
#include "quoted.h"
#include "scenario.h"
#include "scenario_runner.h"
#include "stdout_buffer.h"
#include "validator.h"
#include "world.h"

namespace {

constexpr int kScenarioFailed = 2;
constexpr int kModuleFailed = 1;
constexpr int kUsageFailed = 2;
constexpr int kOutputFailed = 3;

int play(const std::filesystem::path& modulePath, bool echo, bool trace, const std::string& file) {
    host::Scenario scenario;
    try {
        scenario = host::readScenarioFile(file);
    } catch (const host::ScenarioError& e) {
        std::cerr << e.what() << '\n';
        return kScenarioFailed;
    }

    host::World world;
    world.setSink([](const std::string& line) {
        if (std::cout) std::cout << line << '\n';
    });
    world.setTracing(trace);
    host::ScenarioRunner runner(world, modulePath);
    try {
        runner.load();
    } catch (const host::LoadError& e) {
        std::cerr << "cannot load module " << e.what() << '\n';
        return kModuleFailed;
    }
    int status = 0;
    try {
        for (const host::Command& command : scenario.commands) {
            runner.run(scenario, command, echo);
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
    return status;
}

// A write to standard output that failed, found at the latest when it is
// flushed at the end, fails the run whatever it did: its record is lost.
int checkedOutput(int status, const host::StdoutBuffer& output) {
    std::cout.flush();
    if (output.error() == 0) return status;
    std::cerr << "zanquil-host: cannot write to standard output: " << std::strerror(output.error())
              << '\n';
    return kOutputFailed;
}

// A bound in seconds or milliseconds: finite and above zero.
const CLI::Validator kPositiveFinite(
    [](std::string& text) -> std::string {
        double value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
            value <= 0)
            return host::quoted(text) + " is not a finite number above 0";
        return "";
    },
    "POSITIVE");

// A whole number within [lo, hi], said in words when it is not.
CLI::Validator wholeNumberFrom(long long lo, long long hi) {
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            long long value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
                return fmt::format("{} is not a whole number from {} to {}", host::quoted(text), lo,
                                   hi);
            return "";
        },
        fmt::format("{}..{}", lo, hi));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Loads a plugin module into a simulated game and drives it."};
    app.require_subcommand(1);
    // On Windows CLI11 would take "/path" arguments for "/option"s; paths win.
    app.allow_windows_style_options(false);

    CLI::App* playCommand = app.add_subcommand("play", "play a scenario against the module");
    std::filesystem::path modulePath = host::programDirectory() / host::kDefaultModuleName;
    bool echo = false;
    bool trace = false;
    std::string scenario;
    playCommand->add_option("--module", modulePath, "the plugin module to load")
        ->capture_default_str();
    playCommand->add_flag("--echo", echo, "write each command before its effects");
    playCommand->add_flag("--trace", trace, "write each host call the plugin makes");
    playCommand->add_option("SCENARIO", scenario, "scenario file, or - for standard input")
        ->required();

    CLI::App* validateCommand =
        app.add_subcommand("validate", "run the validator's checks on a module, one line each");
    host::validate::Options checks;
    checks.module = host::programDirectory() / host::kDefaultModuleName;
    host::validate::RunMode mode;
    std::string childCheck;
    validateCommand->add_option("--module", checks.module, "the plugin module to check")
        ->capture_default_str();
    validateCommand->add_option("--cycles", checks.cycles, "load-play-unload cycles of 'cycles'")
        ->check(wholeNumberFrom(1, std::numeric_limits<int>::max()))
        ->capture_default_str();
    validateCommand->add_option("--seed", checks.seed, "seed of the matches 'cycles' plays")
        ->capture_default_str();
    validateCommand->add_flag("--in-process", mode.inProcess,
                              "run every check in this process, for a debugger; a check that "
                              "never returns then hangs the validator, as no time limit applies");
    validateCommand->add_flag("--only-failed", mode.onlyFailed, "print only the failed checks");
    bool list = false;
    validateCommand->add_flag("--list", list,
                              "print each check's name and what it proves, and stop");
    validateCommand
        ->add_option("--load-time-limit", checks.loadTimeLimitMs,
                     "bound of 'load-time' in ms, looser under sanitizers or valgrind")
        ->check(kPositiveFinite)
        ->capture_default_str();
    validateCommand
        ->add_option("--check-timeout", checks.checkTimeoutSeconds,
                     "seconds a check's process may run before it is killed")
        ->check(kPositiveFinite)
        ->capture_default_str();
    validateCommand->add_option(host::validate::kChildOption, childCheck)->group("");

    CLI::App* consoleCommand = app.add_subcommand(
        "console", "type commands one at a time against the module, as in the game's console");
    host::ConsoleOptions console;
    console.module = host::programDirectory() / host::kDefaultModuleName;
    consoleCommand->add_option("--module", console.module, "the plugin module to load")
        ->capture_default_str();
    consoleCommand->add_flag("--echo", console.echo, "write each command before its effects");
    consoleCommand->add_flag("--trace", console.trace, "write each host call the plugin makes");

    CLI::App* operationsCommand =
        app.add_subcommand("operations", "list the host operations 'fail' accepts, one a line");

    // CLI11 would call an unknown command word a missing subcommand.
    if (argc > 1 && argv[1][0] != '-') {
        std::vector<std::string> names;
        for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; }))
            names.push_back(command->get_name());
        if (std::find(names.begin(), names.end(), argv[1]) == names.end()) {
            std::cerr << "unknown command " << host::quoted(argv[1])
                      << " (commands: " << fmt::format("{}", fmt::join(names, ", "))
                      << ")\nRun with --help for more information.\n";
            return kUsageFailed;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is a ParseError too; any real usage error is the caller's.
        return app.exit(e) == 0 ? 0 : kUsageFailed;
    }
#if !defined(_WIN32)
    // A closed pipe is a failed write to report, not a signal to die of.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    if (validateCommand->parsed() && !childCheck.empty())
        return host::validate::runCheckForParent(childCheck, checks, std::cout);
    const host::StdoutBuffer output;
    if (validateCommand->parsed() && list) {
        host::validate::listChecks(std::cout);
        return checkedOutput(0, output);
    }
    if (validateCommand->parsed())
        return checkedOutput(host::validate::validate(checks, mode, std::cout), output);
    if (consoleCommand->parsed()) return checkedOutput(host::runConsole(console), output);
    if (operationsCommand->parsed()) {
        for (const char* operation : host::World::operations()) std::cout << operation << '\n';
        return checkedOutput(0, output);
    }
    return checkedOutput(play(modulePath, echo, trace, scenario), output);
}
