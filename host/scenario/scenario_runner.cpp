#include "scenario/scenario_runner.h"

#include "pluginsdk/quoted.h"

#include "pluginsdk/transcript.h"

namespace host {

using Op = Command::Op;

ScenarioRunner::ScenarioRunner(World& world, std::filesystem::path modulePath)
    : world_(world), modulePath_(std::move(modulePath)) {}

void ScenarioRunner::load() {
    if (plugin_) throw HostError("the module is already loaded");
    tell(Step::load, false);
    try {
        plugin_.emplace(world_, modulePath_);
    } catch (const LoadError&) {
        tell(Step::load, true, true);
        throw;
    }
    tell(Step::load, true);
}

bool ScenarioRunner::loadAtStart(std::ostream& errors) {
    try {
        load();
    } catch (const LoadError& e) {
        errors << cannotLoadLine(e.what()) << '\n';
        return false;
    }
    return true;
}

// What the module hands the host (its console and chat lines, event names,
// what it threw) is in the lines: escaped here, where they meet the terminal.
void writeLinesTo(World& world, std::ostream& out, std::function<void(const std::string&)> seen) {
    world.setSink([&out, seen = std::move(seen)](const std::string& line) {
        const std::string shown = shownWhole(line);
        if (out) out << shown << '\n';
        if (seen) seen(shown);
    });
    world.setFlush([&out] { out.flush(); });
}

void ScenarioRunner::play(const Scenario& scenario, bool echo) {
    for (const Command& c : scenario.commands) run(scenario, c, echo);
}

void ScenarioRunner::run(const Scenario& scenario, const Command& c, bool echo) {
    if (echo) world_.emit(echoLine(c.text));
    try {
        run(c);
    } catch (const HostError& e) {
        throw ScenarioError(scenario.where(c.line, e.what()));
    } catch (const LoadError& e) {
        throw LoadError(scenario.where(c.line, cannotLoadLine(e.what())));
    }
}

void ScenarioRunner::finish() {
    if (plugin_) unload();
}

void ScenarioRunner::unload() {
    if (!plugin_) throw HostError("no module is loaded");
    tell(Step::unload, false);
    bool threw = false;
    try {
        plugin_->unload();
    } catch (const UnloadError& e) {
        threw = true;
        for (const UnloadError::Fault& f : e.faults) world_.emit(stepExceptionLine(f.step, f.what));
    }
    plugin_.reset();
    tell(Step::unload, true, threw);
}

void ScenarioRunner::run(const Command& c) {
    GameState& game = world_.gameState();
    switch (c.op) {
        case Op::Set: world_.setCvar(c.variable, c.value); break;
        case Op::Game:
            game.setInGame(c.gameMode != GameMode::Menu);
            game.setOnline(c.gameMode == GameMode::Online);
            break;
        case Op::Map:
            game.setMainSequence(c.mapMode != MapMode::None);
            switch (c.mapMode) {
                case MapMode::Marked: game.setSequenceVariable(game.mapMarker(), true); break;
                case MapMode::Unmarked: game.eraseSequenceVariable(game.mapMarker()); break;
                case MapMode::None: break;
            }
            break;
        case Op::SeqVar: game.setSequenceVariable(c.variable, c.sequenceValue); break;
        case Op::Server: game.setServer(c.present); break;
        case Op::Teams: game.setTeamCount(c.count); break;
        case Op::Ball: game.setBall(c.present); break;
        case Op::Players: game.setPlayers(c.count); break;
        case Op::Start: world_.startMatch(); break;
        case Op::Spawn: world_.spawnBall(); break;
        case Op::Goal: world_.scoreGoal(c.side); break;
        case Op::Score:
            game.setScore(0, c.scores[0]);
            game.setScore(1, c.scores[1]);
            break;
        case Op::Notify: world_.notifyGoal(); break;
        case Op::Unload: unload(); break;
        case Op::Load: load(); break;
        case Op::Fail: world_.injectFault(c.operation, c.nthCall); break;
        case Op::Status:
            world_.emit(statusLine(game.score(0), game.score(1), phaseName(game.phase())));
            break;
        case Op::Expect: break;  // play checks it; it does nothing in the game
    }
}

}  // namespace host
