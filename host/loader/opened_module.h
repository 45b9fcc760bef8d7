#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/plugin/pluginexports.h"
#include "loader/dynamic_library.h"
#include "pluginsdk/guarded_call.h"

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

    // Throws LoadError when the module cannot be opened or its record is
    // not one the host takes.
    explicit OpenedModule(const std::filesystem::path& module);

    // The module's own handle to the plugin object, as getPlugin gives it,
    // or null. Throws LoadError when the address lies outside the module.
    Handle* getPlugin() const { return handleAt(getPluginAddress()); }
    std::uintptr_t getPluginAddress() const;
    // The handle at an address getPlugin gave: one elsewhere than in the
    // module's memory is no handle to read. Throws LoadError.
    Handle* handleAt(std::uintptr_t address) const;
    void deleteMe() const {
        step("deleteMe", [this] { record_.deleteMe(); });
    }
    const BakkesMod::Plugin::PluginInfo& record() const { return record_; }
    const DynamicLibrary& library() const { return library_; }
    bool isOpen() const { return library_.isOpen(); }

    // Early, for a caller that must see what the module's exit releases.
    void close() { library_.close(); }

private:
    DynamicLibrary library_;
    const BakkesMod::Plugin::PluginInfo& record_;
};

}  // namespace host
