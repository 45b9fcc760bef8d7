/*
 * Opens the module and reads its record; closing clears the world's hooks first, while the code
 * behind them is still loaded.
 */
#include "opened_module.h"

#include "plugin_loader.h"

OpenedModule::OpenedModule(host::World& world)
    : world_(world), library_(ZANQUIL_MODULE_PATH), record_(host::readRecord(library_)) {}

void OpenedModule::fillHandles(BakkesMod::Plugin::BakkesModPlugin& plugin) {
    plugin.cvarManager = console;
    plugin.gameWrapper = game;
}

void OpenedModule::close() {
    world_.clearHooks();
    library_.close();
}
