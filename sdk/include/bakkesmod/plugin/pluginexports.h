#pragma once

#include <cstdint>

// The description record a plugin module exports as data under the name "exports": eight 8-byte
// slots, 64 bytes. The host reads it at load and refuses the module if a slot holds anything else.
// The host calls getPlugin and deleteMe on its one thread, one call at a time.
namespace BakkesMod::Plugin {

// The interface this SDK describes; a module built against another is refused.
inline constexpr std::uint64_t kInterfaceVersion = 95;
// The one plugin type the host loads.
inline constexpr std::uint64_t kPluginType = 1;

// Each text lies in the module itself: single-byte, zero-terminated, non-empty, never changed.
struct PluginInfo {
    // The interface version built against, kInterfaceVersion: 95.
    std::uint64_t apiBuildVersion;
    // The path of the source file that defines this record, relative to the build's top source
    // folder: "MyPlugin/MyPlugin.cpp" when the plugin's folder is built within a larger tree,
    // "MyPlugin.cpp" when it is built alone.
    const char* fileName;
    // The plugin object's class name, such as "MyPlugin".
    const char* className;
    // The name players see, such as "My Plugin".
    const char* pluginName;
    // The plugin version, the same as the module's version resource, such as "1.2.0.0".
    const char* pluginVersion;
    // The plugin type, kPluginType: 1.
    std::uint64_t pluginType;
    // [callback] The exported getPlugin: makes the plugin object when there is none and returns
    // the address of the module's std::shared_ptr<BakkesModPlugin> owning it, the same while the
    // module lives.
    std::uintptr_t (*getPlugin)();
    // [callback] The exported deleteMe: empties that handle, so the object goes with its last
    // reference; with the handle empty it does nothing.
    void (*deleteMe)();
};

static_assert(sizeof(PluginInfo) == 64, "the record is eight 8-byte slots");

}  // namespace BakkesMod::Plugin
