/*
 * Drives an opened module by hand: load and unload go through the session's steps, while deleteMe
 * goes straight to the module when the session took no object.
 */
#include "module_by_hand.h"

#include <stdexcept>

ModuleByHand::ModuleByHand(host::World& world) : world_(world), module_(ZANQUIL_MODULE_PATH) {}

void ModuleByHand::fillHandles(BakkesMod::Plugin::BakkesModPlugin& plugin) {
    host::giveHostHandles(plugin, console, game);
}

void ModuleByHand::deleteMe() {
    if (!session_.taken()) {
        module_.deleteMe();
        return;
    }
    session_.release();
    host::PluginSession::raise("deleteMe", session_.deleteMe());
}

PluginHandle ModuleByHand::load() {
    if (!session_.take()) throw std::runtime_error("getPlugin gave no object");
    session_.fillHandles(console, game);
    host::PluginSession::raise("onLoad", session_.onLoad());
    return getPlugin();
}

void ModuleByHand::unload(PluginHandle& plugin) {
    if (!session_.taken()) session_.take(&plugin);
    host::PluginSession::raise("onUnload", session_.onUnload());
    // A copy still held here would keep the object alive past deleteMe.
    plugin.reset();
    deleteMe();
}

// The destructor calls this again after a test's own close().
void ModuleByHand::close() {
    session_.end();
    world_.clearHooks();
    module_.close();
}
