#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "loader/opened_module.h"
#include "pluginsdk/world.h"

namespace host {

// Fills the plugin object's two host handles, as the host does before onLoad.
void giveHostHandles(BakkesMod::Plugin::BakkesModPlugin& plugin,
                     std::shared_ptr<CVarManagerWrapper> console,
                     std::shared_ptr<GameWrapper> game);

// One plugin object's life on an opened module, in the host's steps: the
// object taken from getPlugin, its host handles filled, onLoad, onUnload,
// the hooks swept and the host's handle dropped, deleteMe. Each step is
// the caller's to take, so that a check can look between them; each call
// into the module is guarded and named to the world, and gives back what it
// threw. What the caller left undone is done, quietly, when the session
// ends; then the module may start another. End it before the module closes.
class PluginSession {
public:
    PluginSession(const OpenedModule& module, World& world) : module_(module), world_(world) {}
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;
    ~PluginSession() { end(); }

    // The host's copy of the object getPlugin gives (the module's checked
    // getPlugin, or the handle given): false when it gives none.
    bool take();
    bool take(OpenedModule::Handle* handle);
    // The host handles, plainly onto the world's console and game, or the
    // ones given.
    void fillHandles();
    void fillHandles(std::shared_ptr<CVarManagerWrapper> console,
                     std::shared_ptr<GameWrapper> game);

    std::optional<std::string> onLoad();
    std::optional<std::string> onUnload();
    // No callback may outlive the object it points into: the hooks left
    // are removed, then the host's handle, whose control block lives in the
    // module, dropped. Gives the hooks that were left.
    std::vector<HookInfo> release();
    std::optional<std::string> deleteMe();

    // What is left of onUnload, release and deleteMe, what they throw
    // dropped; the session is then fresh.
    void end() noexcept;

    BakkesMod::Plugin::BakkesModPlugin& plugin() const { return *plugin_; }
    // Whether an object was taken that deleteMe has not yet released.
    bool taken() const { return taken_; }

    // Throws std::runtime_error "STEP failed: WHAT" when the step threw.
    static void raise(const char* step, const std::optional<std::string>& what);

private:
    const OpenedModule& module_;
    World& world_;
    OpenedModule::Handle plugin_;
    bool taken_ = false;
    bool loaded_ = false;
};

}  // namespace host
