#include "loader/plugin_loader.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pluginsdk/guarded_call.h"
#include "pluginsdk/quoted.h"

namespace host {

namespace {

// Owns the game handle given to the plugin; its end marks the moment the
// plugin object let go of it.
struct GameHandleOwner {
    GameHandleOwner(std::uintptr_t address, std::weak_ptr<CVarManagerWrapper> c,
                    std::shared_ptr<TeardownRecord> r)
        : wrapper(address), console(std::move(c)), record(std::move(r)) {}
    ~GameHandleOwner() { record->consoleRefsAtObjectRelease = console.use_count(); }
    GameWrapper wrapper;
    std::weak_ptr<CVarManagerWrapper> console;
    std::shared_ptr<TeardownRecord> record;
};

std::string faultsText(const std::vector<UnloadError::Fault>& faults) {
    std::string text;
    for (const auto& [step, what] : faults) {
        if (!text.empty()) text += "; ";
        text.append("exception in ").append(step).append(": ").append(what);
    }
    return text;
}

}  // namespace

UnloadError::UnloadError(std::vector<Fault> f)
    : std::runtime_error(faultsText(f)), faults(std::move(f)) {}

LoadedPlugin::LoadedPlugin(World& world, const std::filesystem::path& modulePath)
    : world_(world), module_(modulePath) {
    const std::string file = shownWhole(module_.library().path().string());
    take(file);
    auto console = std::make_shared<CVarManagerWrapper>(world.consoleAddress());
    auto owner = std::make_shared<GameHandleOwner>(world.gameAddress(), console, teardown_);
    session_.fillHandles(std::move(console), std::shared_ptr<GameWrapper>(owner, &owner->wrapper));
    owner.reset();
    if (const auto what = session_.onLoad()) {
        // Undo what onLoad got done; its hooks are removed by the stop in any
        // case, and what the undoing throws is no news beside the failure.
        try {
            stop(true);
        } catch (const UnloadError&) {
        }
        throw LoadError(file + ": onLoad failed: " + shownWhole(*what));
    }
}

void LoadedPlugin::take(const std::string& file) {
    std::uintptr_t address = 0;
    if (const auto what =
            guarded(world_, "getPlugin", [&] { address = module_.record().getPlugin(); }))
        throw LoadError(file + ": getPlugin failed: " + shownWhole(*what));
    OpenedModule::Handle* handle = module_.handleAt(address);
    if (!session_.take(handle)) {
        if (handle) (void)session_.deleteMe();
        throw LoadError(file + ": getPlugin gave no plugin object");
    }
}

LoadedPlugin::~LoadedPlugin() {
    try {
        unload();
    } catch (...) {
        // Nothing can be reported from here; the module is closed regardless.
    }
}

void LoadedPlugin::unload() {
    stop(true);
}

void LoadedPlugin::unloadWithoutDeleteMe() {
    stop(false);
}

void LoadedPlugin::stop(bool withDeleteMe) {
    if (!loaded()) return;
    std::vector<UnloadError::Fault> faults;
    const auto keep = [&](const char* step, const std::optional<std::string>& what) {
        if (what) faults.push_back({step, shownWhole(*what)});
    };
    keep("onUnload", session_.onUnload());
    teardown_->hooksLeftAtStop = session_.release();
    if (withDeleteMe) keep("deleteMe", session_.deleteMe());
    {
        // So are its static objects' destructors.
        const ModuleCall closing(world_, "closing the module");
        module_.close();
    }
    if (!faults.empty()) throw UnloadError(std::move(faults));
}

}  // namespace host
