#include "plugin_loader.h"

#include <string>
#include <utility>
#include <vector>

#include "guarded_call.h"
#include "quoted.h"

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

}  // namespace

const PluginInfo& readRecord(const DynamicLibrary& library) {
    const std::string file = shownWhole(library.path().string());
    const auto* record = static_cast<const PluginInfo*>(library.symbol("exports"));
    if (!record) throw LoadError(file + ": no 'exports' record");
    // Nothing of the record is read before it is known to be there: a
    // hostile module may point anywhere.
    const std::vector<MemoryRange> readable = library.readableRanges();
    if (!liesWithin(readable, record, sizeof(PluginInfo)))
        throw LoadError(file +
                        ": the 'exports' record does not lie in the module's readable memory");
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
        if (!textWithin(readable, text, kMaxRecordText)) {
            throw LoadError(file + ": the 'exports' record's " + what +
                            " is not a zero-terminated text of the module");
        }
        if (text[0] == '\0')
            throw LoadError(file + ": the 'exports' record's " + what + " is empty");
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

namespace {

// Runs one step of the module's, keeping what it threw as text.
template <typename Step>
void runStep(World& world, std::vector<UnloadError::Fault>& faults, const char* name, Step step) {
    if (const auto what = guarded(world, name, std::move(step)))
        faults.push_back({name, shownWhole(*what)});
}

std::string faultsText(const std::vector<UnloadError::Fault>& faults) {
    std::string text;
    for (const auto& [step, what] : faults) {
        if (!text.empty()) text += "; ";
        text.append("exception in ").append(step).append(": ").append(what);
    }
    return text;
}

}  // namespace

void giveHostHandles(BakkesModPlugin& plugin, std::shared_ptr<CVarManagerWrapper> console,
                     std::shared_ptr<GameWrapper> game) {
    plugin.cvarManager = std::move(console);
    plugin.gameWrapper = std::move(game);
}

UnloadError::UnloadError(std::vector<Fault> f)
    : std::runtime_error(faultsText(f)), faults(std::move(f)) {}

LoadedPlugin::LoadedPlugin(World& world, const std::filesystem::path& modulePath)
    : world_(world), library_(modulePath), record_(&readRecord(library_)) {
    const std::string file = shownWhole(library_.path().string());
    std::uintptr_t address = 0;
    if (const auto what = guarded(world_, "getPlugin", [&] { address = record_->getPlugin(); }))
        throw LoadError(file + ": getPlugin failed: " + shownWhole(*what));
    auto* handle = reinterpret_cast<std::shared_ptr<BakkesModPlugin>*>(address);
    // The handle is the module's own; one elsewhere is no handle to read.
    if (handle && !liesWithin(library_.readableRanges(), handle, sizeof *handle))
        throw LoadError(file + ": getPlugin gave an address outside the module's memory");
    if (!handle || !*handle) {
        std::vector<UnloadError::Fault> ignored;
        if (handle) runStep(world_, ignored, "deleteMe", [this] { record_->deleteMe(); });
        throw LoadError(file + ": getPlugin gave no plugin object");
    }
    plugin_ = *handle;

    auto console = std::make_shared<CVarManagerWrapper>(world.consoleAddress());
    auto owner = std::make_shared<GameHandleOwner>(world.gameAddress(), console, teardown_);
    giveHostHandles(*plugin_, std::move(console),
                    std::shared_ptr<GameWrapper>(owner, &owner->wrapper));
    owner.reset();
    if (const auto what = guarded(world_, "onLoad", [this] { plugin_->onLoad(); })) {
        // Undo what onLoad got done; its hooks are removed by the stop in any
        // case, and what the undoing throws is no news beside the failure.
        try {
            stop(true);
        } catch (const UnloadError&) {
        }
        throw LoadError(file + ": onLoad failed: " + shownWhole(*what));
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
    runStep(world_, faults, "onUnload", [this] { plugin_->onUnload(); });
    {
        // The plugin object's destructor is the module's code too.
        const ModuleCall destructor(world_, "the plugin object's destructor");
        releaseHooksAndHandle();
    }
    if (withDeleteMe) runStep(world_, faults, "deleteMe", [this] { record_->deleteMe(); });
    {
        // So are its static objects' destructors.
        const ModuleCall closing(world_, "closing the module");
        library_.close();
    }
    if (!faults.empty()) throw UnloadError(std::move(faults));
}

void LoadedPlugin::releaseHooksAndHandle() {
    teardown_->hooksLeftAtStop = world_.hooks();
    world_.clearHooks();
    // The copy's control block lives in the module: drop it before closing.
    plugin_.reset();
}

}  // namespace host
