// The module's description record, `exports`, and the symbols it exports,
// read as the host reads them: sixty-four bytes with the module's values,
// and every member of the SDK's base class.
#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "bakkesmod/plugin/pluginexports.h"
#include "loader/dynamic_library.h"
#include "loader/plugin_loader.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"

namespace {

using BakkesMod::Plugin::PluginInfo;

std::uint64_t slot(const unsigned char* record, int index) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | record[index * 8 + i];  // little-endian
    return value;
}

std::string textAt(std::uint64_t address) {
    return reinterpret_cast<const char*>(address);
}

}  // namespace

TEST(ExportsRecord, IsSixtyFourBytesWithTheModulesValues) {
    static_assert(sizeof(PluginInfo) == 64);
    host::DynamicLibrary library(ZANQUIL_MODULE_PATH);
    const void* exported = library.symbol("exports");
    ASSERT_NE(exported, nullptr);
    unsigned char bytes[64];
    std::memcpy(bytes, exported, sizeof bytes);

    const unsigned char version[8] = {0x5F, 0, 0, 0, 0, 0, 0, 0};
    const unsigned char type[8] = {0x01, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes + 0, version, 8), 0);
    EXPECT_EQ(std::memcmp(bytes + 40, type, 8), 0);

    const std::string path = textAt(slot(bytes, 1));
    EXPECT_TRUE(path.ends_with("ZanquilPlugin.cpp")) << path;
    EXPECT_EQ(textAt(slot(bytes, 2)), "ZanquilPlugin");
    EXPECT_EQ(textAt(slot(bytes, 3)), "Zanquil Plugin");
    EXPECT_EQ(textAt(slot(bytes, 4)), "1.0.1.1");
    EXPECT_EQ(textAt(slot(bytes, 4)), ZANQUIL_VERSION);  // the project's one version
    EXPECT_EQ(slot(bytes, 6), reinterpret_cast<std::uintptr_t>(library.symbol("getPlugin")));
    EXPECT_EQ(slot(bytes, 7), reinterpret_cast<std::uintptr_t>(library.symbol("deleteMe")));
    EXPECT_NE(library.symbol("getPlugin"), nullptr);
    EXPECT_NE(library.symbol("deleteMe"), nullptr);
}

TEST(ExportsRecord, IsWhatTheLoaderReads) {
    host::World world{host::zanquil::kMarker};
    host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
    const PluginInfo& record = plugin.record();
    EXPECT_EQ(record.apiBuildVersion, 95u);
    EXPECT_EQ(record.pluginType, 1u);
    EXPECT_STREQ(record.className, "ZanquilPlugin");
    EXPECT_STREQ(record.pluginName, "Zanquil Plugin");
    EXPECT_STREQ(record.pluginVersion, "1.0.1.1");
    EXPECT_EQ(&record, plugin.library().symbol("exports"));
}

#if !defined(_WIN32)
// The module defines and exports every member of the SDK's base class
// (Itanium names, as g++ and clang give them).
TEST(ExportsRecord, BaseClassMembersAreExported) {
    host::DynamicLibrary library(ZANQUIL_MODULE_PATH);
    const char* members[] = {
        "_ZN9BakkesMod6Plugin15BakkesModPluginC1Ev",       // default constructor
        "_ZN9BakkesMod6Plugin15BakkesModPluginC1ERKS1_",   // copy constructor
        "_ZN9BakkesMod6Plugin15BakkesModPluginC1EOS1_",    // move constructor
        "_ZN9BakkesMod6Plugin15BakkesModPluginaSERKS1_",   // copy assignment
        "_ZN9BakkesMod6Plugin15BakkesModPluginaSEOS1_",    // move assignment
        "_ZN9BakkesMod6Plugin15BakkesModPluginD1Ev",       // destructor
        "_ZTVN9BakkesMod6Plugin15BakkesModPluginE",        // table of virtual operations
        "_ZN9BakkesMod6Plugin15BakkesModPlugin6onLoadEv",  // the two default operations
        "_ZN9BakkesMod6Plugin15BakkesModPlugin8onUnloadEv",
    };
    for (const char* name : members) EXPECT_NE(library.symbol(name), nullptr) << name;
}
#endif
