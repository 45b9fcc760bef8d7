/*
 * Clears the match flags that the goal handler relies on, then announces the rules in chat if that
 * setting is on.
 */
#include <string>

#include "ZanquilPlugin.h"
#include "cvars.h"

void ZanquilPlugin::OnMatchStarted(std::string) {
    if (IsInactive()) return;
    // Cleared ahead of the server and chat checks, so a silent match starts afresh too; a
    // gameEnded left true would make OnGoalScored ignore its goals.
    inOvertime = false;
    gameEnded = false;

    if (gameWrapper->GetGameEventAsServer().IsNull()) return;
    if (!cvarManager->getCvar(cvars::kStateInChat).getBoolValue()) return;

    const int scoreToWin = cvarManager->getCvar(cvars::kScoreToWin).getIntValue();
    gameWrapper->LogToChatbox("Goals to win: " + std::to_string(scoreToWin), kDisplayName);
    const bool overtime = cvarManager->getCvar(cvars::kOvertime).getBoolValue();
    gameWrapper->LogToChatbox(std::string("Overtime: ") + (overtime ? "enabled" : "disabled"),
                              kDisplayName);
    if (overtime) {
        gameWrapper->LogToChatbox(
            "Goals difference to win in overtime: " + std::to_string(overtimeGoalDifference),
            kDisplayName);
    }
}
