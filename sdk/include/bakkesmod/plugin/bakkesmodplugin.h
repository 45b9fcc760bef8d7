#pragma once

#include <memory>

#include "bakkesmod/sdk_api.h"
#include "bakkesmod/wrappers/console.h"
#include "bakkesmod/wrappers/game.h"

namespace BakkesMod::Plugin {

// Base of every plugin object. The members are defined and exported by the
// plugin module; the host fills both handles before it calls onLoad.
// No virtual destructor: the host owns the object through a handle made
// from the plugin's own type.
class PLUGIN_API BakkesModPlugin {
public:
    BakkesModPlugin();
    BakkesModPlugin(const BakkesModPlugin& other);
    BakkesModPlugin(BakkesModPlugin&& other) noexcept;
    BakkesModPlugin& operator=(const BakkesModPlugin& other);
    BakkesModPlugin& operator=(BakkesModPlugin&& other) noexcept;
    ~BakkesModPlugin();

    virtual void onLoad();
    virtual void onUnload();

    std::shared_ptr<CVarManagerWrapper> cvarManager;
    std::shared_ptr<GameWrapper> gameWrapper;
};

}  // namespace BakkesMod::Plugin
