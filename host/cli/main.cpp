// zanquil-host: loads a plugin module into the simulated game and plays a
// scenario against it.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "player.h"
#include "program_path.h"
#include "scenario.h"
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
    host::Player player(world, modulePath);
    try {
        player.load();
    } catch (const host::LoadError& e) {
        std::cerr << "cannot load module " << e.what() << '\n';
        return kModuleFailed;
    }
    int status = 0;
    try {
        for (const host::Command& command : scenario.commands) {
            player.run(scenario, command, echo);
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
    player.finish();
    return status;
}

// A write to standard output that failed, found at the latest when it is
// flushed at the end, fails the run whatever it did: its record is lost.
int checkedOutput(int status) {
    errno = 0;
    std::cout.flush();
    if (std::cout) return status;
    const int error = errno;
    std::cerr << "zanquil-host: cannot write to standard output: "
              << (error ? std::strerror(error) : "write error") << '\n';
    return kOutputFailed;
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
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    validateCommand->add_option("--seed", checks.seed, "seed of the matches 'cycles' plays")
        ->capture_default_str();
    validateCommand->add_flag("--in-process", mode.inProcess,
                              "run every check in this process, for a debugger; a check that "
                              "never returns then hangs the validator, as no time limit applies");
    validateCommand->add_flag("--only-failed", mode.onlyFailed, "print only the failed checks");
    validateCommand
        ->add_option("--load-time-limit", checks.loadTimeLimitMs,
                     "bound of 'load-time' in ms, looser under sanitizers or valgrind")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    validateCommand
        ->add_option("--check-timeout", checks.checkTimeoutSeconds,
                     "seconds a check's process may run before it is killed")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    validateCommand->add_option(host::validate::kChildOption, childCheck)->group("");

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
    if (validateCommand->parsed()) {
        if (!childCheck.empty())
            return host::validate::runCheckForParent(childCheck, checks, std::cout);
        return checkedOutput(host::validate::validate(checks, mode, std::cout));
    }
    return checkedOutput(play(modulePath, echo, trace, scenario));
}
