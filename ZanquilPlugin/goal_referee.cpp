/*
 * Decides after a goal whether the match goes on, enters overtime or ends. OnGoalScored passes the
 * gate, reads both scores and the settings, then takes one of two ending paths. Two flags carry
 * state from goal to goal: gameEnded makes later goals decide nothing, and inOvertime switches the
 * test from reaching the target to the lead alone.
 */
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ZanquilPlugin.h"
#include "cvars.h"
#include "logging.h"

void ZanquilPlugin::EndRegularly(ServerWrapper& server) {
    Log("Ending game");
    gameEnded = true;
    server.EndGame();
}

void ZanquilPlugin::EndAfterOvertime(ServerWrapper& server, std::int32_t s0, std::int32_t s1) {
    Log("Ending game after overtime");
    gameEnded = true;
    // s0 and s1 were read before this call, so they can be written back to the new game before it
    // ends.
    server.StartNewGame();
    // The fresh lists keep index 0 and 1 for the same sides.
    if (server.GetTeams().Count() > 1) {
        server.GetTeams().Get(0).SetScore(s0);
        server.GetTeams().Get(1).SetScore(s1);
    }
    server.EndGame();
}

void ZanquilPlugin::OnGoalScored(PlayerControllerWrapper, void*, std::string) {
    if (IsInactive()) return;
    ServerWrapper server = gameWrapper->GetGameEventAsServer();
    if (server.IsNull()) return;

    ArrayWrapper<TeamWrapper> teams = server.GetTeams();
    std::int32_t s0 = 0;
    std::int32_t s1 = 0;
    if (teams.Count() > 1) {
        s0 = teams.Get(0).GetScore();
        s1 = teams.Get(1).GetScore();
    }
    // After the scores: an ended match still makes the same reads the host sees.
    if (gameEnded) return;

    const std::int32_t scoreToWin = cvarManager->getCvar(cvars::kScoreToWin).getIntValue();
    const bool overtime = cvarManager->getCvar(cvars::kOvertime).getBoolValue();
    const bool reached = s0 >= scoreToWin || s1 >= scoreToWin;
    if (!overtime) {
        if (reached) EndRegularly(server);
        return;
    }

    // Wide enough for any two scores the game can hold.
    const std::int64_t lead = std::llabs(std::int64_t{s0} - std::int64_t{s1});
    if (s0 == scoreToWin && s1 == scoreToWin && !inOvertime) {
        Log("Starting overtime");
        gameWrapper->LogToChatbox("Starting overtime", kDisplayName);
        if (cvarManager->getCvar(cvars::kOvertimeResetOnGoal).getBoolValue())
            server.StartOvertime();
        inOvertime = true;
    }
    // With a target of 15 and a difference of 2, 15-14 plays on and 15-13 ends here; after 15-15,
    // 17-15 ends below.
    if (reached && lead >= overtimeGoalDifference && !inOvertime) EndRegularly(server);
    if (inOvertime && lead == overtimeGoalDifference) EndAfterOvertime(server, s0, s1);
}
