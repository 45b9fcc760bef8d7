/*
 * Repeats the plugin's host calls with as little work of its own as possible, giving the
 * benchmarks a lower bound to compare with. Each handler passes the same gate first, then makes
 * its reads and writes in the plugin's order. The only state kept between events is whether the
 * match has ended.
 */
#include "floor_handlers.h"

#include <optional>
#include <utility>

namespace bench {

FloorHandlers::FloorHandlers(host::World& world)
    : game_(world.gameAddress()), cvars_(world.consoleAddress()) {
    for (const auto& v : zanquil::cvars()) world.consoleRegistry().registerCvar(v);
    host::HookRegistry& hooks = world.hookRegistry();
    // The hooks capture this object's address, so it must not move or be destroyed while the world
    // can still fire events.
    hooks.add(host::World::kMatchStarted,
              [this](std::string eventName) { onMatchStarted(std::move(eventName)); });
    hooks.add(host::World::kBallSpawned,
              [this](std::string eventName) { onBallSpawned(std::move(eventName)); });
    hooks.add(host::World::kGoalScored,
              [this](PlayerControllerWrapper caller, void* params, std::string eventName) {
                  onGoalScored(caller, params, std::move(eventName));
              });
}

bool FloorHandlers::gateOpen() {
    // The order of the checks matters: each one that fails skips the later host calls, just as in
    // the plugin's gate.
    if (!game_.IsInGame() || game_.IsInOnlineGame()) return false;
    if (!cvars_.getCvar(enable_).getBoolValue()) return false;
    SequenceWrapper sequence = game_.GetMainSequence();
    if (sequence.IsNull()) return false;
    // The marker is copied out and the table released before it is read.
    std::optional<SequenceVariableWrapper> marker;
    {
        auto table = sequence.GetAllSequenceVariables(false);
        auto it = table.find(marker_);
        if (it == table.end()) return false;
        marker.emplace(it->second);
    }
    return marker->IsBool() && marker->GetBool();
}

void FloorHandlers::onMatchStarted(std::string) {
    if (!gateOpen()) return;
    // Reset before the server check, as the plugin does, so the match reopens even if nothing is
    // announced.
    ended_ = false;
    if (game_.GetGameEventAsServer().IsNull()) return;
    if (!cvars_.getCvar(stateInChat_).getBoolValue()) return;
    // The value is dropped because the text is already prepared, but the plugin makes this read,
    // so the floor must make it too.
    cvars_.getCvar(scoreToWin_).getIntValue();
    game_.LogToChatbox(goalsToWin_, title_);
    const bool overtime = cvars_.getCvar(overtime_).getBoolValue();
    game_.LogToChatbox(overtime ? overtimeOn_ : overtimeOff_, title_);
    if (overtime) game_.LogToChatbox(difference_, title_);
}

void FloorHandlers::onBallSpawned(std::string) {
    if (!gateOpen()) return;
    ServerWrapper server = game_.GetGameEventAsServer();
    if (server.IsNull()) return;
    BallWrapper ball = server.GetBall();
    if (ball.IsNull()) return;
    ball.SetBallGravityScale(cvars_.getCvar(ballGravity_).getFloatValue());
}

void FloorHandlers::onGoalScored(PlayerControllerWrapper, void*, std::string) {
    if (!gateOpen()) return;
    ServerWrapper server = game_.GetGameEventAsServer();
    if (server.IsNull()) return;
    // Teams and scores are fetched before ended_ is tested, so a goal after the end still costs
    // these calls, as it does in the plugin.
    ArrayWrapper<TeamWrapper> teams = server.GetTeams();
    // Fewer than two teams count as 0 : 0, which decides nothing, but the
    // settings are read all the same.
    int s0 = 0, s1 = 0;
    if (teams.Count() > 1) {
        s0 = teams.Get(0).GetScore();
        s1 = teams.Get(1).GetScore();
    }
    if (ended_) return;
    const int toWin = cvars_.getCvar(scoreToWin_).getIntValue();
    // Read only to match the plugin's calls; the result is not used.
    cvars_.getCvar(overtime_).getBoolValue();
    // With overtime off the only decision is the end.
    if (s0 >= toWin || s1 >= toWin) {
        cvars_.log(ending_);
        ended_ = true;
        server.EndGame();
    }
}

}  // namespace bench
