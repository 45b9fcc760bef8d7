#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/plugin/pluginexports.h"
#include "dynamic_library.h"
#include "exception_text.h"
#include "plugin_loader.h"

namespace host::validate {

// A module opened and its record read, with the loading steps left to the
// check, so that it can look between them. Closed when it goes.
class ManualPlugin {
    // Runs a call into the module, turning what it throws into a host error.
    template <typename Call>
    static auto step(const char* name, Call call) -> decltype(call()) {
        std::string what;
        try {
            return call();
        } catch (...) {
            what = currentExceptionText();
        }
        throw std::runtime_error(std::string(name) + " failed: " + what);
    }

public:
    using Handle = std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>;

    explicit ManualPlugin(const std::filesystem::path& module)
        : library_(module), record_(readRecord(library_)) {}

    // The module's own handle to the plugin object, as getPlugin gives it.
    // What the module throws comes out as a host error naming the step: the
    // module's exception must not outlive the module.
    Handle* getPlugin() const {
        return step("getPlugin", [this] { return reinterpret_cast<Handle*>(record_.getPlugin()); });
    }
    void deleteMe() const {
        step("deleteMe", [this] { record_.deleteMe(); });
    }
    const BakkesMod::Plugin::PluginInfo& record() const { return record_; }

private:
    DynamicLibrary library_;
    const BakkesMod::Plugin::PluginInfo& record_;
};

}  // namespace host::validate
