#pragma once

#include <memory>

#include "bakkesmod/sdk_api.h"
#include "bakkesmod/wrappers/console.h"
#include "bakkesmod/wrappers/game.h"

namespace BakkesMod::Plugin {

// Base of every plugin object, defined and exported by the plugin module; the host calls it on
// its one thread, one call at a time. No virtual destructor: the host owns the object through a
// handle made from the plugin's own type.
class PLUGIN_API BakkesModPlugin {
public:
    // Leaves both host handles empty.
    BakkesModPlugin();
    // Copies share both host handles; moves transfer them and leave the source's empty.
    BakkesModPlugin(const BakkesModPlugin& other);
    BakkesModPlugin(BakkesModPlugin&& other) noexcept;
    BakkesModPlugin& operator=(const BakkesModPlugin& other);
    BakkesModPlugin& operator=(BakkesModPlugin&& other) noexcept;
    // Releases gameWrapper, then cvarManager.
    ~BakkesModPlugin();

    // [callback] Called once both host handles are filled; nothing in the base. If it throws,
    // the load fails: the host calls onUnload and unloads the module.
    virtual void onLoad();
    // [callback] Called before the host lets go of the object; nothing in the base. An override
    // removes the hooks whose callbacks use the object. The module is unloaded even if it throws.
    virtual void onUnload();

    // Filled by the host before onLoad; each keeps its wrapper valid while a copy of it lives.
    std::shared_ptr<CVarManagerWrapper> cvarManager;
    std::shared_ptr<GameWrapper> gameWrapper;
};

}  // namespace BakkesMod::Plugin
