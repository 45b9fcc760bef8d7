#pragma once

#include <cstdint>
#include <memory>

#include "ZanquilPlugin.h"  // the object's fields, as the host sees them
#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "loader/opened_module.h"
#include "loader/plugin_session.h"
#include "pluginsdk/world.h"

using PluginHandle = host::OpenedModule::Handle;

// The shipped module opened (host::OpenedModule) with the handles a host
// gives a plugin, for tests that drive its entry points as a host would
// instead of through the loader's fixed sequence. Whatever the test holds of
// the module's must be dropped before it closes.
class ModuleByHand {
public:
    explicit ModuleByHand(host::World& world);
    ModuleByHand(const ModuleByHand&) = delete;
    ModuleByHand& operator=(const ModuleByHand&) = delete;
    ~ModuleByHand() { close(); }

    PluginHandle& getPlugin() { return *module_.getPlugin(); }
    std::uintptr_t getPluginAddress() { return module_.getPluginAddress(); }
    void deleteMe() { module_.deleteMe(); }

    // What the host does before onLoad.
    void fillHandles(BakkesMod::Plugin::BakkesModPlugin& plugin);

    // getPlugin, the handles filled, onLoad: the host's load, by hand.
    PluginHandle load() {
        PluginHandle plugin = getPlugin();
        fillHandles(*plugin);
        plugin->onLoad();
        return plugin;
    }
    // onUnload, the test's copy of the handle dropped, deleteMe.
    void unload(PluginHandle& plugin) {
        plugin->onUnload();
        plugin.reset();
        deleteMe();
    }

    // The hooks' callbacks live in the module: they go first.
    void close();

private:
    host::World& world_;
    host::OpenedModule module_;

public:
    std::shared_ptr<CVarManagerWrapper> console =
        std::make_shared<CVarManagerWrapper>(world_.consoleAddress());
    std::shared_ptr<GameWrapper> game = std::make_shared<GameWrapper>(world_.gameAddress());
};

// The plugin object's own fields.
inline ZanquilPlugin& fieldsOf(const PluginHandle& handle) {
    return static_cast<ZanquilPlugin&>(*handle);
}
