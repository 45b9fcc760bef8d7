#pragma once

#include <filesystem>
#include <memory>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/plugin/pluginexports.h"
#include "dynamic_library.h"
#include "plugin_loader.h"

namespace host::validate {

// A module opened and its record read, with the loading steps left to the
// check, so that it can look between them. Closed when it goes.
class ManualPlugin {
public:
    using Handle = std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>;

    explicit ManualPlugin(const std::filesystem::path& module)
        : library_(module), record_(readRecord(library_)) {}

    // The module's own handle to the plugin object, as getPlugin gives it.
    Handle* getPlugin() const { return reinterpret_cast<Handle*>(record_.getPlugin()); }
    void deleteMe() const { record_.deleteMe(); }
    const BakkesMod::Plugin::PluginInfo& record() const { return record_; }

private:
    DynamicLibrary library_;
    const BakkesMod::Plugin::PluginInfo& record_;
};

}  // namespace host::validate
