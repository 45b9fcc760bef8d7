// A small plugin of the loading contract for the loader's and the
// validator's tests, built once per flaw (ZQV_FLAW_*); with no flaw it keeps
// every promise the validator checks. A flaw of the record leaves every other
// slot valid, so only that one can be the reason the host gives. It registers
// ZanquilPlugin's variables and events so the plugin-specific checks can play
// their scenarios against it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/plugin/pluginexports.h"
#include "profile.h"
#include "world.h"

namespace BakkesMod::Plugin {
BakkesModPlugin::BakkesModPlugin() = default;
BakkesModPlugin::BakkesModPlugin(const BakkesModPlugin&) = default;
BakkesModPlugin::BakkesModPlugin(BakkesModPlugin&&) noexcept = default;
BakkesModPlugin& BakkesModPlugin::operator=(const BakkesModPlugin&) = default;
BakkesModPlugin& BakkesModPlugin::operator=(BakkesModPlugin&&) noexcept = default;
BakkesModPlugin::~BakkesModPlugin() = default;
void BakkesModPlugin::onLoad() {}
void BakkesModPlugin::onUnload() {}
}  // namespace BakkesMod::Plugin

namespace {

using host::World;
constexpr const char* kMatchStarted = World::kMatchStarted;
constexpr const char* kBallSpawned = World::kBallSpawned;
constexpr const char* kGoalScored = World::kGoalScored;

#if defined(ZQV_FLAW_SEQVARS_TRUE)
constexpr bool kWithOutputs = true;
#else
constexpr bool kWithOutputs = false;
#endif

// Never returns. With ZQV_PID_FILE set it first starts a grandchild that
// sleeps for ever and adds "<this process> <grandchild>" as a line to that
// file, for a test to find both once the validator is done.
[[maybe_unused]] [[noreturn]] void hang() {
#if !defined(_WIN32)
    if (const char* file = std::getenv("ZQV_PID_FILE")) {
        const pid_t grandchild = fork();
        if (grandchild == 0)
            for (;;) pause();
        if (std::FILE* f = std::fopen(file, "a")) {
            std::fprintf(f, "%d %d\n", static_cast<int>(getpid()), static_cast<int>(grandchild));
            std::fclose(f);
        }
    }
#endif
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

#if defined(ZQV_FLAW_NOISY_OUTPUT)
// Writes every byte value, control bytes and bytes that are no UTF-8 among
// them, to standard output, for the reports that must hold what it wrote.
void writeEveryByte() {
    char bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    std::fwrite(bytes, 1, sizeof bytes, stdout);
    std::fputs("\nnoisy output ends\n", stdout);
    std::fflush(stdout);
}
#endif

class FlawedPlugin : public BakkesMod::Plugin::BakkesModPlugin {
public:
    void onLoad() override {
#if defined(ZQV_FLAW_HANG_ON_LOAD)
        hang();
#endif
        for (const host::CvarRegistration& r : host::validate::zanquil::cvars()) {
            cvarManager->registerCvar(r.name, r.defaultValue, r.description, r.searchable, r.hasMin,
                                      r.min, r.hasMax, r.max, r.saveToCfg);
        }
        gameWrapper->HookEventPost(kMatchStarted, [this](std::string) { OnMatchStarted(); });
        gameWrapper->HookEventPost(kBallSpawned, [this](std::string) { OnBallSpawned(); });
        gameWrapper->HookEventWithCallerPost<PlayerControllerWrapper>(
            kGoalScored, [this](PlayerControllerWrapper, void*, std::string) { OnGoalScored(); });
#if defined(ZQV_FLAW_THROW_ON_LOAD)
        throw 42;  // no std::exception, and after the hooks are in
#endif
#if defined(ZQV_FLAW_NOISY_OUTPUT)
        writeEveryByte();
#endif
    }

    void onUnload() override {
#if defined(ZQV_FLAW_HANG_ON_UNLOAD)
        hang();
#endif
        gameWrapper->UnhookEventPost(kMatchStarted);
        gameWrapper->UnhookEventPost(kBallSpawned);
#if !defined(ZQV_FLAW_HOOK_LEFT)
        gameWrapper->UnhookEventPost(kGoalScored);
#endif
    }

private:
    void OnMatchStarted() {
        (void)gameWrapper->GetGameEventAsServer().IsNull();
        SequenceWrapper sequence = gameWrapper->GetMainSequence();
        if (!sequence.IsNull()) (void)sequence.GetAllSequenceVariables(kWithOutputs).size();
    }

    void OnBallSpawned() {
        ServerWrapper server = gameWrapper->GetGameEventAsServer();
        if (server.IsNull()) return;
        (void)server.GetBall().IsNull();
    }

    void OnGoalScored() {
#if defined(ZQV_FLAW_HANG_IN_HANDLER)
        hang();
#endif
#if defined(ZQV_FLAW_CRASH)
        std::abort();
#endif
#if defined(ZQV_FLAW_SWALLOW)
        try {
            Referee();
        } catch (...) {
        }
#else
        Referee();
#endif
    }

    void Referee() {
        ServerWrapper server = gameWrapper->GetGameEventAsServer();
        if (server.IsNull()) return;
#if defined(ZQV_FLAW_WRAPPER_LEAK)
        kept_.push_back(server);
#endif
        ArrayWrapper<TeamWrapper> teams = server.GetTeams();
        if (teams.Count() > 1) (void)teams.Get(0).GetScore();
    }

    std::vector<ServerWrapper> kept_;
};

std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> pluginInstance;

}  // namespace

extern "C" {

PLUGIN_API std::uintptr_t getPlugin() {
#if defined(ZQV_FLAW_HANG_IN_GET_PLUGIN)
    hang();
#endif
    if (!pluginInstance) pluginInstance = std::make_shared<FlawedPlugin>();
    return reinterpret_cast<std::uintptr_t>(&pluginInstance);
}

PLUGIN_API void deleteMe() {
    pluginInstance.reset();
}

#if defined(ZQV_FLAW_SLOT_MISMATCH)
void otherDeleteMe() {
    pluginInstance.reset();
}
#endif

#if !defined(ZQV_FLAW_NO_EXPORTS)
PLUGIN_API extern const BakkesMod::Plugin::PluginInfo exports = {
#if defined(ZQV_FLAW_WRONG_VERSION)
    94,
#else
    BakkesMod::Plugin::kInterfaceVersion,
#endif
    "tests/modules/flawed_plugin.cpp",
#if defined(ZQV_FLAW_EMPTY_NAME)
    "",
#else
    "FlawedPlugin",
#endif
    "Flawed Plugin",
    "0.0.0.1",
#if defined(ZQV_FLAW_WRONG_TYPE)
    2,
#else
    BakkesMod::Plugin::kPluginType,
#endif
    &getPlugin,
#if defined(ZQV_FLAW_SLOT_MISMATCH)
    &otherDeleteMe,
#else
    &deleteMe,
#endif
};
#endif

}  // extern "C"
