#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/plugin/pluginexports.h"
#include "dynamic_library.h"
#include "guarded_call.h"
#include "plugin_loader.h"

namespace host {

// A module opened and its record read, with the loading steps left to the
// caller, so that it can look between them (the validator's checks, the
// tests that drive a module by hand). Closed when it goes.
class OpenedModule {
public:
    // Runs a call into the module (see guarded), turning what it throws into
    // a host error named for the step.
    template <typename Call>
    static void step(const char* name, Call&& call) {
        if (const auto what = guarded(std::forward<Call>(call)))
            throw std::runtime_error(std::string(name) + " failed: " + *what);
    }

    using Handle = std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>;

    explicit OpenedModule(const std::filesystem::path& module)
        : library_(module), record_(readRecord(library_)) {}

    // The module's own handle to the plugin object, as getPlugin gives it.
    Handle* getPlugin() const { return reinterpret_cast<Handle*>(getPluginAddress()); }
    std::uintptr_t getPluginAddress() const {
        std::uintptr_t address = 0;
        step("getPlugin", [&] { address = record_.getPlugin(); });
        return address;
    }
    void deleteMe() const {
        step("deleteMe", [this] { record_.deleteMe(); });
    }
    const BakkesMod::Plugin::PluginInfo& record() const { return record_; }

    // The two host handles the host fills before onLoad, plainly onto the
    // world's console and game (the loader's own game handle also tells it
    // when the plugin lets go).
    static void giveHostHandles(BakkesMod::Plugin::BakkesModPlugin& plugin, World& world) {
        host::giveHostHandles(plugin, std::make_shared<CVarManagerWrapper>(world.consoleAddress()),
                              std::make_shared<GameWrapper>(world.gameAddress()));
    }

    // Early, for a caller that must see what the module's exit releases.
    void close() { library_.close(); }

private:
    DynamicLibrary library_;
    const BakkesMod::Plugin::PluginInfo& record_;
};

}  // namespace host
