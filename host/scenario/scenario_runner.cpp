/*
 * Plays parsed commands against a world and owns the loaded module, held in plugin_. run
 * dispatches each command to the world, its game state, or load and unload. Those two tell the
 * step observer when a sequence begins and ends and whether it threw. Errors of a command leave
 * run with the scenario's name and line put in front.
 */
#include "scenario/scenario_runner.h"

#include "pluginsdk/quoted.h"

#include "pluginsdk/transcript.h"

namespace host {

using Op = Command::Op;

ScenarioRunner::ScenarioRunner(World& world, std::filesystem::path modulePath)
    : world_(world), modulePath_(std::move(modulePath)) {}

void ScenarioRunner::load() {
    // Refused before the step is told, so an observer doesn't see a beginning without a load.
    if (plugin_) throw HostError("the module is already loaded");
    tell(Step::load, false);
    try {
        // If construction throws, plugin_ stays empty, so a later load may try again.
        plugin_.emplace(world_, modulePath_);
    } catch (const LoadError&) {
        tell(Step::load, true, true);
        throw;
    }
    tell(Step::load, true);
}

// Only a failed load becomes a printed line and false; a HostError, as for a module already
// loaded, passes through.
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
    // The sink keeps a reference to out, so the stream must live as long as the world may write.
    // seen gets the escaped text, even when the stream has failed.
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
    // Echoed first, so the command stands above the lines it causes.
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
    // unload throws when no module is loaded, which at the end of a run is no mistake.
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
        // Faults of the sequence become lines and do not fail the command.
        for (const UnloadError::Fault& f : e.faults) world_.emit(stepExceptionLine(f.step, f.what));
    }
    // The module is let go before the end of the step is told, so the observer also hears of what
    // its removal caused.
    plugin_.reset();
    tell(Step::unload, true, threw);
}

void ScenarioRunner::run(const Command& c) {
    GameState& game = world_.gameState();
    switch (c.op) {
        case Op::set: world_.setCvar(c.variable, c.value); break;
        case Op::game:
            // `online` sets both flags, `local` only the first, and `menu` clears both.
            game.setInGame(c.gameMode != GameMode::menu);
            game.setOnline(c.gameMode == GameMode::online);
            break;
        case Op::map:
            game.setMainSequence(c.mapMode != MapMode::none);
            switch (c.mapMode) {
                case MapMode::marked: game.setSequenceVariable(game.mapMarker(), true); break;
                case MapMode::unmarked: game.eraseSequenceVariable(game.mapMarker()); break;
                case MapMode::none: break;
            }
            break;
        case Op::seqVar: game.setSequenceVariable(c.variable, c.sequenceValue); break;
        case Op::server: game.setServer(c.present); break;
        case Op::teams: game.setTeamCount(c.count); break;
        case Op::ball: game.setBall(c.present); break;
        case Op::players: game.setPlayers(c.count); break;
        case Op::start: world_.startMatch(); break;
        case Op::spawn: world_.spawnBall(); break;
        case Op::goal: world_.scoreGoal(c.side); break;
        case Op::score:
            // Sets the numbers directly, whereas goal goes through the world, which also fires the
            // event.
            game.setScore(0, c.scores[0]);
            game.setScore(1, c.scores[1]);
            break;
        case Op::notify: world_.notifyGoal(); break;
        case Op::unload: unload(); break;
        case Op::load: load(); break;
        case Op::fail: world_.injectFault(c.operation, c.nthCall); break;
        case Op::status:
            world_.emit(statusLine(game.score(0), game.score(1), phaseName(game.phase())));
            break;
        case Op::expect: break;  // play checks it; it does nothing in the game
    }
}

}  // namespace host
