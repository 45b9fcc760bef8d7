#pragma once

#include <cstdint>

// The description record a plugin module exports as data under the name
// "exports": eight 8-byte slots, 64 bytes in all.
namespace BakkesMod::Plugin {

inline constexpr std::uint64_t kInterfaceVersion = 95;
inline constexpr std::uint64_t kPluginType = 1;

struct PluginInfo {
    std::uint64_t apiBuildVersion;
    const char* fileName;
    const char* className;
    const char* pluginName;
    const char* pluginVersion;
    std::uint64_t pluginType;
    // Returns the address of the module's shared handle to the plugin
    // object (a std::shared_ptr<BakkesModPlugin>).
    std::uintptr_t (*getPlugin)();
    void (*deleteMe)();
};

static_assert(sizeof(PluginInfo) == 64, "the record is eight 8-byte slots");

}  // namespace BakkesMod::Plugin
