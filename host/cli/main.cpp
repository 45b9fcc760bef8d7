// zanquil-host: loads a plugin module into the simulated game and plays a
// scenario against it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "player.h"
#include "program_path.h"
#include "scenario.h"
#include "world.h"

namespace {

constexpr int kScenarioFailed = 2;
constexpr int kModuleFailed = 1;

int play(const std::filesystem::path& modulePath, bool echo, bool trace, const std::string& file) {
    host::Scenario scenario;
    try {
        if (file == "-") {
            scenario = host::parseScenario(std::cin, file);
        } else {
            std::ifstream in(file);
            if (!in) {
                std::cerr << file << ": cannot open the scenario file\n";
                return kScenarioFailed;
            }
            scenario = host::parseScenario(in, file);
        }
    } catch (const host::ScenarioError& e) {
        std::cerr << e.what() << '\n';
        return kScenarioFailed;
    }

    host::World world;
    world.setSink([](const std::string& line) { std::cout << line << '\n'; });
    world.setTracing(trace);
    host::Player player(world, modulePath);
    try {
        player.load();
        player.play(scenario, echo);
    } catch (const host::LoadError& e) {
        std::cout.flush();
        std::cerr << "cannot load module " << e.what() << '\n';
        return kModuleFailed;
    } catch (const host::ScenarioError& e) {
        std::cout.flush();
        std::cerr << e.what() << '\n';
        return kScenarioFailed;
    }
    return 0;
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

    CLI11_PARSE(app, argc, argv);
    return play(modulePath, echo, trace, scenario);
}
