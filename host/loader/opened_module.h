#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/plugin/pluginexports.h"
#include "dynamic_library.h"
#include "plugin_loader.h"

namespace host {

// A module opened and its record read, with the loading steps left to the
// caller, so that it can look between them (the validator's checks, the
// tests that drive a module by hand). Closed when it goes.
class OpenedModule {
public:
    using Handle = std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>;

    explicit OpenedModule(const std::filesystem::path& module)
        : library_(module), record_(readRecord(library_)) {}

    // The module's own handle to the plugin object, as getPlugin gives it.
    Handle* getPlugin() const { return reinterpret_cast<Handle*>(record_.getPlugin()); }
    std::uintptr_t getPluginAddress() const { return record_.getPlugin(); }
    void deleteMe() const { record_.deleteMe(); }
    const BakkesMod::Plugin::PluginInfo& record() const { return record_; }

    // Early, for a caller that must see what the module's exit releases.
    void close() { library_.close(); }

private:
    DynamicLibrary library_;
    const BakkesMod::Plugin::PluginInfo& record_;
};

}  // namespace host
