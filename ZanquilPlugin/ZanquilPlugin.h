#pragma once

#include <cstdint>
#include <string>

#include "bakkesmod/plugin/bakkesmodplugin.h"

// The plugin's display name, also the title of its chat lines.
inline constexpr const char* kDisplayName = "Zanquil Plugin";

// Referees local matches on marked maps: score to win, overtime decided by a
// two-goal lead, ball gravity, and the settings announced in the chat box.
class ZanquilPlugin final : public BakkesMod::Plugin::BakkesModPlugin {
public:
    void onLoad() override;
    void onUnload() override;

    // True when the rules must not act on the game being played.
    bool IsInactive();

    void OnMatchStarted(std::string eventName);
    void OnBallSpawned(std::string eventName);
    void OnGoalScored(PlayerControllerWrapper caller, void* params, std::string eventName);

    bool inOvertime = false;
    bool gameEnded = false;
    std::int32_t overtimeGoalDifference = 0;

private:
    void EndRegularly(ServerWrapper& server);
    void EndAfterOvertime(ServerWrapper& server, std::int32_t s0, std::int32_t s1);
};
