#include "plugin_loader.h"

#include <string>
#include <utility>

namespace host {

namespace {

using BakkesMod::Plugin::BakkesModPlugin;
using BakkesMod::Plugin::PluginInfo;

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

}  // namespace

const PluginInfo& readRecord(const DynamicLibrary& library) {
    const std::string file = library.path().string();
    const auto* record = static_cast<const PluginInfo*>(library.symbol("exports"));
    if (!record) throw LoadError(file + ": no 'exports' record");
    if (record->apiBuildVersion != BakkesMod::Plugin::kInterfaceVersion) {
        throw LoadError(file + ": interface version " + std::to_string(record->apiBuildVersion) +
                        ", expected " + std::to_string(BakkesMod::Plugin::kInterfaceVersion));
    }
    if (record->pluginType != BakkesMod::Plugin::kPluginType) {
        throw LoadError(file + ": plugin type " + std::to_string(record->pluginType) + ", expected " +
                        std::to_string(BakkesMod::Plugin::kPluginType));
    }
    if (!record->getPlugin || !record->deleteMe) {
        throw LoadError(file + ": the 'exports' record lacks getPlugin or deleteMe");
    }
    return *record;
}

LoadedPlugin::LoadedPlugin(World& world, const std::filesystem::path& modulePath)
    : world_(world), library_(modulePath), record_(&readRecord(library_)) {
    const std::string file = library_.path().string();
    auto* handle = reinterpret_cast<std::shared_ptr<BakkesModPlugin>*>(record_->getPlugin());
    if (!handle || !*handle) {
        if (handle) record_->deleteMe();
        throw LoadError(file + ": getPlugin gave no plugin object");
    }
    plugin_ = *handle;

    auto console = std::make_shared<CVarManagerWrapper>(world.consoleAddress());
    auto owner = std::make_shared<GameHandleOwner>(world.gameAddress(), console, teardown_);
    plugin_->cvarManager = std::move(console);
    plugin_->gameWrapper = std::shared_ptr<GameWrapper>(owner, &owner->wrapper);
    owner.reset();
    try {
        plugin_->onLoad();
    } catch (const std::exception& e) {
        // Undo what onLoad got done; its hooks are removed by stop() in any case.
        try {
            plugin_->onUnload();
        } catch (...) {
        }
        stop(true);
        throw LoadError(file + ": onLoad failed: " + e.what());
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
    if (!loaded()) return;
    try {
        plugin_->onUnload();
    } catch (...) {
        stop(true);
        throw;
    }
    stop(true);
}

void LoadedPlugin::unloadWithoutDeleteMe() {
    if (!loaded()) return;
    try {
        plugin_->onUnload();
    } catch (...) {
        stop(false);
        throw;
    }
    stop(false);
}

void LoadedPlugin::stop(bool callDeleteMe) {
    teardown_->hooksLeftAtStop = world_.hooks();
    world_.clearHooks();
    // The copy's control block lives in the module: drop it before closing.
    plugin_.reset();
    if (callDeleteMe) record_->deleteMe();
    library_.close();
}

}  // namespace host
