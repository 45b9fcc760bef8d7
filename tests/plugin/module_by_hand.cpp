#include "module_by_hand.h"

ModuleByHand::ModuleByHand(host::World& world) : world_(world), module_(ZANQUIL_MODULE_PATH) {}

void ModuleByHand::fillHandles(BakkesMod::Plugin::BakkesModPlugin& plugin) {
    host::giveHostHandles(plugin, console, game);
}

void ModuleByHand::close() {
    world_.clearHooks();
    module_.close();
}
