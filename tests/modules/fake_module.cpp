// A module that the host must refuse, built once per reason: the record is
// valid in every slot but the one under test, so only that one can be the
// reason given.
#include <cstdint>

#include "bakkesmod/plugin/pluginexports.h"
#include "bakkesmod/sdk_api.h"

#ifndef FAKE_INTERFACE_VERSION
#define FAKE_INTERFACE_VERSION 95
#endif
#ifndef FAKE_PLUGIN_TYPE
#define FAKE_PLUGIN_TYPE 1
#endif

extern "C" {

// Never called: the host refuses the module before it asks for a plugin.
PLUGIN_API std::uintptr_t getPlugin() {
    return 0;
}
PLUGIN_API void deleteMe() {}

#ifndef FAKE_NO_EXPORTS
PLUGIN_API extern const BakkesMod::Plugin::PluginInfo exports = {
    FAKE_INTERFACE_VERSION,
    "tests/modules/fake_module.cpp",
    "FakePlugin",
    "Fake Plugin",
    "1.0.0.0",
    FAKE_PLUGIN_TYPE,
    &getPlugin,
    &deleteMe,
};
#endif

}  // extern "C"
