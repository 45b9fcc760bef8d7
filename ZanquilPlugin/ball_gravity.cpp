#include <string>

#include "ZanquilPlugin.h"
#include "cvars.h"

void ZanquilPlugin::OnBallSpawned(std::string) {
    if (IsInactive()) return;
    ServerWrapper server = gameWrapper->GetGameEventAsServer();
    if (server.IsNull()) return;
    BallWrapper ball = server.GetBall();
    if (ball.IsNull()) return;
    // A ball whose gravity cannot be set keeps the game's own.
    try {
        const float scale = cvarManager->getCvar(cvars::kBallGravity).getFloatValue();
        ball.SetBallGravityScale(scale);
    } catch (...) {
    }
}
