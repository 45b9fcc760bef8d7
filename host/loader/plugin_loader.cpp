#include "plugin_loader.h"

#include <string>
#include <utility>

#include "exception_text.h"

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

// Longer than any path or name a record carries; a text without its zero
// within this many bytes is taken for garbage.
constexpr std::size_t kMaxRecordText = 4096;

bool terminatedWithin(const char* text, std::size_t limit) {
    for (std::size_t i = 0; i < limit; ++i)
        if (text[i] == '\0') return true;
    return false;
}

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
        throw LoadError(file + ": plugin type " + std::to_string(record->pluginType) +
                        ", expected " + std::to_string(BakkesMod::Plugin::kPluginType));
    }
    const std::pair<const char*, const char*> texts[] = {
        {"source path", record->fileName},
        {"class name", record->className},
        {"display name", record->pluginName},
        {"version", record->pluginVersion},
    };
    for (const auto& [what, text] : texts) {
        if (!text) throw LoadError(file + ": the 'exports' record has no " + what + " text");
        if (text[0] == '\0')
            throw LoadError(file + ": the 'exports' record's " + what + " is empty");
        if (!library.contains(text) || !terminatedWithin(text, kMaxRecordText)) {
            throw LoadError(file + ": the 'exports' record's " + what +
                            " is not a zero-terminated text of the module");
        }
    }
    const std::pair<const char*, const void*> slots[] = {
        {"getPlugin", reinterpret_cast<const void*>(record->getPlugin)},
        {"deleteMe", reinterpret_cast<const void*>(record->deleteMe)},
    };
    for (const auto& [name, slot] : slots) {
        const void* exported = library.symbol(name);
        if (!exported) throw LoadError(file + ": no exported '" + name + "'");
        if (slot != exported) {
            throw LoadError(file + ": the 'exports' record's " + name +
                            " slot is not the exported '" + name + "'");
        }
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
    } catch (...) {
        // Undo what onLoad got done; its hooks are removed by the stop in any case.
        const std::string what = currentExceptionText();
        try {
            plugin_->onUnload();
        } catch (...) {
        }
        stopWithDeleteMe();
        throw LoadError(file + ": onLoad failed: " + what);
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
    onUnloadThen([this] { stopWithDeleteMe(); });
}

void LoadedPlugin::unloadWithoutDeleteMe() {
    onUnloadThen([this] { stopWithoutDeleteMe(); });
}

template <typename Stop>
void LoadedPlugin::onUnloadThen(Stop stop) {
    if (!loaded()) return;
    try {
        plugin_->onUnload();
    } catch (...) {
        stop();
        throw;
    }
    stop();
}

void LoadedPlugin::stopWithDeleteMe() {
    releaseHooksAndHandle();
    record_->deleteMe();
    library_.close();
}

void LoadedPlugin::stopWithoutDeleteMe() {
    releaseHooksAndHandle();
    library_.close();
}

void LoadedPlugin::releaseHooksAndHandle() {
    teardown_->hooksLeftAtStop = world_.hooks();
    world_.clearHooks();
    // The copy's control block lives in the module: drop it before closing.
    plugin_.reset();
}

}  // namespace host
