#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/plugin/pluginexports.h"
#include "loader/dynamic_library.h"
#include "loader/module_record.h"
#include "loader/opened_module.h"
#include "loader/plugin_session.h"
#include "pluginsdk/world.h"

namespace host {

// What the host saw of a plugin's teardown, kept beyond the module's life.
struct TeardownRecord {
    // Set when the plugin object let go of its game handle, that is, when it
    // was destroyed: how many references to the console manager were left
    // then (the object's own counts as one).
    std::optional<long> consoleRefsAtObjectRelease;
    // Hooks the plugin left registered when it was stopped. The host removes
    // them before it closes the module, since their callbacks live there.
    std::vector<HookInfo> hooksLeftAtStop;
};

// Steps of the unload sequence that threw. The module is closed all the
// same, and the texts were taken while it was open: the exceptions
// themselves, whose code may live in the module, are gone.
struct UnloadError : std::runtime_error {
    struct Fault {
        std::string step;  // "onUnload" or "deleteMe"
        std::string what;  // the thrown text, escaped to be shown whole
    };
    explicit UnloadError(std::vector<Fault> f);
    std::vector<Fault> faults;
};

// A plugin module loaded into a world the way the real host does it: the
// module opened, one session on it, and what the host saw of its teardown.
class LoadedPlugin {
public:
    // Opens the module, checks its record, takes a copy of the plugin handle,
    // fills the object's handles and calls onLoad. Throws LoadError; a failed
    // load leaves nothing behind.
    LoadedPlugin(World& world, const std::filesystem::path& modulePath);
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;
    ~LoadedPlugin();  // unloads

    // onUnload, drop the host's copy of the handle, deleteMe, close. Throws
    // UnloadError when onUnload or deleteMe threw; every step ran.
    void unload();
    // As unload, but the module is closed without deleteMe, so its exit
    // releases the object.
    void unloadWithoutDeleteMe();

    bool loaded() const { return module_.isOpen(); }
    const BakkesMod::Plugin::PluginInfo& record() const { return module_.record(); }
    const DynamicLibrary& library() const { return module_.library(); }
    std::shared_ptr<const TeardownRecord> teardown() const { return teardown_; }

private:
    // onUnload, the hooks removed, the host's handle dropped, deleteMe (or
    // not), the module closed: each step also when one before it threw.
    void stop(bool withDeleteMe);
    void take(const std::string& file);

    World& world_;
    OpenedModule module_;
    PluginSession session_{module_, world_};
    std::shared_ptr<TeardownRecord> teardown_ = std::make_shared<TeardownRecord>();
};

}  // namespace host
