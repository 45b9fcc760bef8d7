#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "loader/plugin_loader.h"
#include "pluginsdk/world.h"
#include "scenario/scenario.h"

namespace host {

// Plays a scenario against a world with a module loaded into it.
class ScenarioRunner {
public:
    // Told as the host's load or unload sequence begins, and as it ends,
    // with whether an exception of the module's reached the host there.
    enum class Step { load, unload };
    using StepObserver = std::function<void(Step step, bool ended, bool threw)>;

    ScenarioRunner(World& world, std::filesystem::path modulePath);
    void setStepObserver(StepObserver observer) { stepObserver_ = std::move(observer); }

    // The host's load sequence; throws LoadError.
    void load();
    // The load sequence at the start of a run: false, with "cannot load
    // module FILE: REASON" written to `errors`, when the module cannot be
    // loaded.
    bool loadAtStart(std::ostream& errors);
    // Runs every command; throws ScenarioError when one fails, LoadError
    // (with the scenario line) when `load` cannot load the module. With echo, each command is
    // written to the world's output before its effects.
    void play(const Scenario& scenario, bool echo);
    // Runs one command of the scenario, as play does.
    void run(const Scenario& scenario, const Command& command, bool echo);
    // The host's unload sequence at the end of play, when a module is loaded.
    void finish();

private:
    void run(const Command& c);
    // Unloads; an exception that leaves onUnload or deleteMe is reported as
    // a host line, and the module is closed all the same.
    void unload();
    void tell(Step step, bool ended, bool threw = false) const {
        if (stepObserver_) stepObserver_(step, ended, threw);
    }

    World& world_;
    std::filesystem::path modulePath_;
    std::optional<LoadedPlugin> plugin_;
    StepObserver stepObserver_;
};

// The world's lines written to `out` while it can be written, escaped as
// shownWhole() escapes (the module's texts are in them), and handed to its
// file before each call into the module. `seen`, when given, is told each
// line as it was written.
void writeLinesTo(World& world, std::ostream& out,
                  std::function<void(const std::string&)> seen = {});

}  // namespace host
