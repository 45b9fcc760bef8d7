/*
 * Sets up a world for one benchmark case and fires the event that the case measures. The CaseWorld
 * constructor hooks in the plugin or the floor first and prepares the world after, since prepare
 * sets console variables that the hooked side registers. event() then picks the host event from
 * the stored case.
 */
#include "cases.h"

#include <fmt/format.h>

#include "profile/profile.h"

namespace bench {

namespace {

namespace zanquil = host::zanquil;

// The marker and filler variables up to `variables`, the settings and
// scores, and one ball in play. The console variables must be registered.
void prepare(host::World& world, Case c, int variables) {
    host::GameState& game = world.gameState();
    // Starts at 1 because the marker already counts as one: 10 variables add Var00001 to Var00009.
    for (int i = 1; i < variables; ++i) game.setSequenceVariable(fmt::format("Var{:05}", i), i);
    world.setCvar(zanquil::kEnable, "1");
    world.spawnBall();
    switch (c) {
        case Case::GateClosedEarly: game.setInGame(false); break;
        // The marker stays present but false, so the gate makes all its reads before it closes.
        case Case::GateClosedLate: game.setSequenceVariable(zanquil::kMarker, false); break;
        case Case::MatchStartAnnounced:
            world.setCvar(zanquil::kStateInChat, "1");
            world.setCvar(zanquil::kOvertime, "1");
            break;
        case Case::BallSpawn: break;
        case Case::GoalNoDecision:
            game.setScore(0, 3);
            game.setScore(1, 2);
            break;
        case Case::GoalEndsMatch:
            game.setScore(0, 15);
            game.setScore(1, 14);
            break;
    }
}

}  // namespace

std::optional<CaseInfo> caseNamed(std::string_view name) {
    for (const CaseInfo& info : kCases)
        if (name == info.name) return info;
    return std::nullopt;
}

const char* sideName(Side side) {
    return side == Side::Plugin ? "plugin" : "floor";
}

std::optional<Side> sideNamed(std::string_view name) {
    // Compares through sideName, so both directions share one spelling.
    for (const Side side : {Side::Plugin, Side::Floor})
        if (name == sideName(side)) return side;
    return std::nullopt;
}

CaseWorld::CaseWorld(Case c, int variables, Side side) : case_(c) {
    if (side == Side::Plugin)
        plugin_.emplace(world_, ZANQUIL_MODULE_PATH);
    else
        floor_.emplace(world_);
    prepare(world_, c, variables);
}

void CaseWorld::event() {
    switch (case_) {
        case Case::MatchStartAnnounced: world_.fire(host::World::kMatchStarted); break;
        case Case::BallSpawn: world_.fire(host::World::kBallSpawned); break;
        // Both gate cases are measured on a goal too, whose handler asks the gate first.
        default: world_.notifyGoal(); break;
    }
}

}  // namespace bench
