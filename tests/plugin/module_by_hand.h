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
// instead of through the loader's fixed sequence: load and unload are a
// host::PluginSession's steps, getPlugin and deleteMe also the module's
// own, for the tests of the object's life. Whatever the test holds of the
// module's must be dropped before it closes.
class ModuleByHand {
public:
    explicit ModuleByHand(host::World& world);
    ModuleByHand(const ModuleByHand&) = delete;
    ModuleByHand& operator=(const ModuleByHand&) = delete;
    ~ModuleByHand() { close(); }

    PluginHandle& getPlugin() { return *module_.getPlugin(); }
    std::uintptr_t getPluginAddress() { return module_.getPluginAddress(); }
    // The object the session took, if any, released first: the object dies
    // where a host's deleteMe lets it.
    void deleteMe();

    // What the host does before onLoad.
    void fillHandles(BakkesMod::Plugin::BakkesModPlugin& plugin);

    // getPlugin, the handles filled, onLoad: the host's load, by hand.
    PluginHandle load();
    // onUnload, the test's copy of the handle dropped, the host's released,
    // deleteMe: of an object loaded by load() or by the test's own calls.
    void unload(PluginHandle& plugin);

    // The hooks' callbacks live in the module: they go first.
    void close();

private:
    host::World& world_;
    host::OpenedModule module_;
    host::PluginSession session_{module_, world_};

public:
    std::shared_ptr<CVarManagerWrapper> console =
        std::make_shared<CVarManagerWrapper>(world_.consoleAddress());
    std::shared_ptr<GameWrapper> game = std::make_shared<GameWrapper>(world_.gameAddress());
};

// The plugin object's own fields.
inline ZanquilPlugin& fieldsOf(const PluginHandle& handle) {
    return static_cast<ZanquilPlugin&>(*handle);
}
