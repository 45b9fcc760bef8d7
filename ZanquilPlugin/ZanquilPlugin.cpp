#include "ZanquilPlugin.h"

#include <memory>
#include <utility>

#include "bakkesmod/plugin/pluginexports.h"
#include "cvars.h"
#include "logging.h"

namespace {

constexpr const char* kMatchStarted = "Function TAGame.GameEvent_TA.EventMatchStarted";
constexpr const char* kBallSpawned = "Function TAGame.GameEvent_Soccar_TA.OnBallSpawned";
constexpr const char* kGoalScored = "Function TAGame.PlayerController_TA.NotifyGoalScored";

}  // namespace

// Both module-wide handles are defined here, in this order: the statics of
// one file are destroyed in reverse order of definition, so at module exit
// the console manager is let go before the plugin object, whatever order the
// files are linked in.
std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> pluginInstance;
std::shared_ptr<CVarManagerWrapper> globalCvarManager;

extern "C" {

PLUGIN_API std::uintptr_t getPlugin() {
    // Made from the plugin's own type: the base has no virtual destructor.
    if (!pluginInstance) pluginInstance = std::make_shared<ZanquilPlugin>();
    return reinterpret_cast<std::uintptr_t>(&pluginInstance);
}

PLUGIN_API void deleteMe() {
    pluginInstance.reset();
}

PLUGIN_API extern const BakkesMod::Plugin::PluginInfo exports = {
    BakkesMod::Plugin::kInterfaceVersion,
    ZANQUIL_MAIN_SOURCE,
    "ZanquilPlugin",
    kDisplayName,
    ZANQUIL_VERSION,
    BakkesMod::Plugin::kPluginType,
    &getPlugin,
    &deleteMe,
};

}  // extern "C"

void ZanquilPlugin::onLoad() {
    globalCvarManager = cvarManager;
    inOvertime = false;
    gameEnded = false;
    overtimeGoalDifference = 2;

    for (const cvars::Definition& cvar : cvars::kAll) {
        cvarManager->registerCvar(cvar.name, cvar.defaultValue, cvar.description, true, cvar.hasMin,
                                  cvar.min, cvar.hasMax, cvar.max, true);
    }

    // The callbacks hold the object's address only: onUnload must remove them.
    gameWrapper->HookEventPost(
        kMatchStarted, [this](std::string eventName) { OnMatchStarted(std::move(eventName)); });
    gameWrapper->HookEventPost(
        kBallSpawned, [this](std::string eventName) { OnBallSpawned(std::move(eventName)); });
    gameWrapper->HookEventWithCallerPost<PlayerControllerWrapper>(
        kGoalScored, [this](PlayerControllerWrapper caller, void* params, std::string eventName) {
            OnGoalScored(caller, params, std::move(eventName));
        });
}

void ZanquilPlugin::onUnload() {
    gameWrapper->UnhookEventPost(kMatchStarted);
    gameWrapper->UnhookEventPost(kBallSpawned);
    gameWrapper->UnhookEventPost(kGoalScored);
}
