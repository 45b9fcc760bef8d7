#include "scenario_runner.h"

#include "exception_text.h"
#include "transcript.h"

namespace host {

using Op = Command::Op;

ScenarioRunner::ScenarioRunner(World& world, std::filesystem::path modulePath)
    : world_(world), modulePath_(std::move(modulePath)) {}

void ScenarioRunner::load() {
    if (plugin_) throw HostError("the module is already loaded");
    plugin_.emplace(world_, modulePath_);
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
        throw LoadError(scenario.where(c.line, std::string("cannot load module ") + e.what()));
    }
}

void ScenarioRunner::finish() {
    if (plugin_) unload();
}

void ScenarioRunner::unload() {
    if (!plugin_) throw HostError("no module is loaded");
    try {
        plugin_->unload();
    } catch (...) {
        world_.emit(unloadExceptionLine(currentExceptionText()));
    }
    plugin_.reset();
}

void ScenarioRunner::run(const Command& c) {
    switch (c.op) {
        case Op::Set: world_.setCvar(c.variable, c.value); break;
        case Op::Game:
            world_.inGame = c.mode != "menu";
            world_.online = c.mode == "online";
            break;
        case Op::Map:
            world_.setMainSequence(c.mode != "none");
            if (c.mode == "marked") world_.setSequenceVariable("GameInfo_Pirravel", true);
            if (c.mode == "unmarked") world_.eraseSequenceVariable("GameInfo_Pirravel");
            break;
        case Op::SeqVar: world_.setSequenceVariable(c.variable, c.sequenceValue); break;
        case Op::Server: world_.serverExists = c.present; break;
        case Op::Teams: world_.teamCount = c.count; break;
        case Op::Ball: world_.ballExists = c.present; break;
        case Op::Players: world_.setPlayers(c.count); break;
        case Op::Start: world_.startMatch(); break;
        case Op::Spawn: world_.spawnBall(); break;
        case Op::Goal: world_.scoreGoal(c.side); break;
        case Op::Score:
            world_.score[0] = c.scores[0];
            world_.score[1] = c.scores[1];
            break;
        case Op::Notify: world_.notifyGoal(); break;
        case Op::Unload: unload(); break;
        case Op::Load: load(); break;
        case Op::Fail: world_.injectFault(c.operation, c.nthCall); break;
        case Op::Status:
            world_.emit(statusLine(world_.score[0], world_.score[1], phaseName(world_.phase)));
            break;
    }
}

}  // namespace host
