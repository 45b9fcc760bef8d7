#include "loader/plugin_session.h"

#include <stdexcept>
#include <utility>

#include "pluginsdk/guarded_call.h"

namespace host {

void giveHostHandles(BakkesMod::Plugin::BakkesModPlugin& plugin,
                     std::shared_ptr<CVarManagerWrapper> console,
                     std::shared_ptr<GameWrapper> game) {
    plugin.cvarManager = std::move(console);
    plugin.gameWrapper = std::move(game);
}

bool PluginSession::take() {
    return take(module_.getPlugin());
}

bool PluginSession::take(OpenedModule::Handle* handle) {
    if (!handle || !*handle) return false;
    plugin_ = *handle;
    taken_ = true;
    return true;
}

void PluginSession::fillHandles() {
    fillHandles(std::make_shared<CVarManagerWrapper>(world_.consoleAddress()),
                std::make_shared<GameWrapper>(world_.gameAddress()));
}

void PluginSession::fillHandles(std::shared_ptr<CVarManagerWrapper> console,
                                std::shared_ptr<GameWrapper> game) {
    giveHostHandles(*plugin_, std::move(console), std::move(game));
}

std::optional<std::string> PluginSession::onLoad() {
    auto what = guarded(world_, "onLoad", [this] { plugin_->onLoad(); });
    loaded_ = !what;
    return what;
}

std::optional<std::string> PluginSession::onUnload() {
    loaded_ = false;
    return guarded(world_, "onUnload", [this] { plugin_->onUnload(); });
}

std::vector<HookInfo> PluginSession::release() {
    // The plugin object's destructor is the module's code too.
    const ModuleCall destructor(world_, "the plugin object's destructor");
    std::vector<HookInfo> left = world_.hooks();
    world_.clearHooks();
    plugin_.reset();
    loaded_ = false;  // no object is left to unload
    return left;
}

std::optional<std::string> PluginSession::deleteMe() {
    taken_ = false;
    return guarded(world_, "deleteMe", [this] { module_.record().deleteMe(); });
}

void PluginSession::end() noexcept {
    if (!module_.isOpen()) return;
    try {
        if (loaded_) onUnload();
        if (plugin_ || !world_.hooks().empty()) release();
        if (taken_) deleteMe();
    } catch (...) {
        // The world's own bookkeeping failed; nothing is left to report to.
    }
    loaded_ = false;
    taken_ = false;
}

void PluginSession::raise(const char* step, const std::optional<std::string>& what) {
    if (what) throw std::runtime_error(std::string(step) + " failed: " + *what);
}

}  // namespace host
