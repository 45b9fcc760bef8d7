/*
 * Carries out parsed scenario commands on a simulated world and the one plugin module that may be
 * loaded into it. play() sends each command through the outer run(), which echoes it and adds its
 * scenario line to errors, and on to the inner one, which does the work. A plugin still loaded
 * when play() returns stays so until finish() or unload().
 */
#include "player.h"

#include <fmt/format.h>

#include "exception_text.h"

namespace host {

using Op = Command::Op;

Player::Player(World& world, std::filesystem::path modulePath)
    : world_(world), modulePath_(std::move(modulePath)) {}

void Player::load() {
    if (plugin_) throw HostError("the module is already loaded");
    plugin_.emplace(world_, modulePath_);
}

void Player::play(const Scenario& scenario, bool echo) {
    for (const Command& c : scenario.commands) run(scenario, c, echo);
}

void Player::run(const Scenario& scenario, const Command& c, bool echo) {
    if (echo) world_.emit("> " + c.text);
    try {
        run(c);
    } catch (const HostError& e) {
        throw ScenarioError(scenario.where(c.line, e.what()));
    } catch (const LoadError& e) {
        // Rethrown as a LoadError, so that a caller can tell a module that does not load from a
        // failing scenario. Exceptions of unrelated types pass through without the line.
        throw LoadError(scenario.where(c.line, std::string("cannot load module ") + e.what()));
    }
}

void Player::finish() {
    if (plugin_) unload();
}

void Player::unload() {
    if (!plugin_) throw HostError("no module is loaded");
    try {
        plugin_->unload();
    } catch (...) {
        // What onUnload throws is reported and goes no further, so the reset below still runs and
        // a later load is not refused.
        world_.emit("host: exception in onUnload: " + currentExceptionText());
    }
    plugin_.reset();
}

void Player::run(const Command& c) {
    switch (c.op) {
        case Op::Set: world_.setCvar(c.name, c.value); break;
        case Op::Game:
            // "online" turns both flags on, "menu" turns both off, and any other name means in
            // game but offline.
            world_.inGame = c.name != "menu";
            world_.online = c.name == "online";
            break;
        case Op::Map:
            world_.setMainSequence(c.name != "none");
            // The same text as zanquil::kMarker, so the two must change together. Names other than
            // "marked" and "unmarked" make no change to the variable here.
            if (c.name == "marked") world_.setSequenceVariable("GameInfo_Pirravel", true);
            if (c.name == "unmarked") world_.eraseSequenceVariable("GameInfo_Pirravel");
            break;
        case Op::SeqVar: world_.setSequenceVariable(c.name, c.seqValue); break;
        case Op::Server: world_.serverExists = c.on; break;
        case Op::Teams: world_.teamCount = c.a; break;
        case Op::Ball: world_.ballExists = c.on; break;
        case Op::Players: world_.setPlayers(c.a); break;
        case Op::Start: world_.startMatch(); break;
        case Op::Spawn: world_.spawnBall(); break;
        case Op::Goal: world_.scoreGoal(c.a); break;
        case Op::Score:
            world_.score[0] = c.a;
            world_.score[1] = c.b;
            break;
        case Op::Notify: world_.notifyGoal(); break;
        case Op::Unload: unload(); break;
        case Op::Load: load(); break;
        case Op::Fail: world_.injectFault(c.name, c.a); break;
        case Op::Status:
            world_.emit(fmt::format("status: score {}:{} {}", world_.score[0], world_.score[1],
                                    phaseName(world_.phase)));
            break;
    }
}

}  // namespace host
