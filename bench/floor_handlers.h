#pragma once

#include <string>

#include "bakkesmod/wrappers/console.h"
#include "bakkesmod/wrappers/game.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"

// The floor of each benchmark: the host calls that the rules require of any
// implementation, made in the required order straight from benchmark code,
// every text prepared beforehand, for the benchmarks' settings (overtime off
// at goals). It is hooked into the world like the plugin is, so both pay the
// host's own cost of firing an event. The benchmarks prove it makes the
// plugin's calls before they time it.
namespace bench {

namespace zanquil = host::zanquil;

class FloorHandlers {
public:
    // Registers the six console variables as the plugin would, and hooks the
    // three events in the plugin's order.
    explicit FloorHandlers(host::World& world);

    // The handlers take what the rules hand them by value, as any
    // implementation's must: a copy of the caller and the moved event name.
    void onMatchStarted(std::string eventName);
    void onBallSpawned(std::string eventName);
    void onGoalScored(PlayerControllerWrapper caller, void* params, std::string eventName);

private:
    bool gateOpen();

    // The match has ended; only a match start reopens it.
    bool ended_ = false;
    GameWrapper game_;
    CVarManagerWrapper cvars_;
    const std::string enable_ = zanquil::kEnable, stateInChat_ = zanquil::kStateInChat,
                      scoreToWin_ = zanquil::kScoreToWin, overtime_ = zanquil::kOvertime,
                      ballGravity_ = zanquil::kBallGravity, marker_ = zanquil::kMarker,
                      title_ = zanquil::kChatTitle;
    // The announcement as the benchmarks' settings make it.
    const std::string goalsToWin_ = "Goals to win: 15", overtimeOn_ = "Overtime: enabled",
                      overtimeOff_ = "Overtime: disabled",
                      difference_ = "Goals difference to win in overtime: 2",
                      ending_ = "Ending game";
};

}  // namespace bench
