// The layers of a plugin's life on an opened module: getPlugin's address
// checked before it is read, and a session that ends whatever its caller
// left undone, so that the next one on the same module starts afresh.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "loader/dynamic_library.h"
#include "loader/opened_module.h"
#include "loader/plugin_session.h"
#include "pluginsdk/world.h"
#include "text_contains.h"
#include "thrown_message.h"

namespace {

using host::OpenedModule;
using host::PluginSession;
using host::World;

// The host's load on the session: the object taken, its handles, onLoad.
void takeAndLoad(PluginSession& session) {
    ASSERT_TRUE(session.take());
    session.fillHandles();
    ASSERT_EQ(session.onLoad(), std::nullopt);
}

TEST(OpenedModule, RefusesAGetPluginAddressOutsideTheModule) {
    const OpenedModule module(FLAWED_GET_PLUGIN_AT_0X10);
    const std::string what = thrownMessage<host::LoadError>([&] { module.getPlugin(); });
    EXPECT_CONTAINS(what, "flawed_get_plugin_at_0x10");
    EXPECT_CONTAINS(what, ": getPlugin gave an address outside the module's memory");
}

// Its onUnload leaves the goal's hook in: the session's end removes it,
// and deleteMe releases the object.
TEST(PluginSession, EndsWhatItsCallerLeftUndone) {
    World world{"marker"};
    const OpenedModule module(FLAWED_HOOK_LEFT);
    std::weak_ptr<BakkesMod::Plugin::BakkesModPlugin> object;
    {
        PluginSession session(module, world);
        takeAndLoad(session);
        object = *module.getPlugin();
        ASSERT_FALSE(world.hooks().empty());
    }
    EXPECT_TRUE(world.hooks().empty());
    EXPECT_TRUE(object.expired());
}

TEST(PluginSession, ReleaseGivesTheHooksLeftAfterOnUnload) {
    World world{"marker"};
    const OpenedModule module(FLAWED_HOOK_LEFT);
    PluginSession session(module, world);
    takeAndLoad(session);
    ASSERT_EQ(session.onUnload(), std::nullopt);
    EXPECT_EQ(session.release().size(), 1U);
    EXPECT_TRUE(world.hooks().empty());
    EXPECT_EQ(session.deleteMe(), std::nullopt);
}

// A caller that releases the object after onLoad, without onUnload, leaves
// nothing to unload: the session's end does not call into an object it no
// longer holds, and deleteMe is still left to it.
TEST(PluginSession, EndsAfterAReleaseWithoutOnUnload) {
    World world{"marker"};
    const OpenedModule module(FLAWED_NONE);
    std::weak_ptr<BakkesMod::Plugin::BakkesModPlugin> object;
    {
        PluginSession session(module, world);
        takeAndLoad(session);
        object = *module.getPlugin();
        EXPECT_FALSE(session.release().empty());
        EXPECT_TRUE(session.taken());
        EXPECT_FALSE(object.expired());  // the module's own handle holds it
    }
    EXPECT_TRUE(object.expired());
}

// Each session on one module has an object of its own, with empty host
// handles until it fills them.
TEST(PluginSession, TheNextSessionOnTheModuleStartsAFreshObject) {
    World world{"marker"};
    const OpenedModule module(FLAWED_NONE);
    for (int round = 0; round < 2; ++round) {
        PluginSession session(module, world);
        ASSERT_TRUE(session.take()) << round;
        EXPECT_FALSE(session.plugin().cvarManager) << round;
        EXPECT_FALSE(session.plugin().gameWrapper) << round;
        session.fillHandles();
        ASSERT_EQ(session.onLoad(), std::nullopt) << round;
    }
    EXPECT_TRUE(world.hooks().empty());
}

TEST(PluginSession, RaiseNamesTheStepThatThrew) {
    EXPECT_EQ(thrownMessage<std::runtime_error>(
                  [] { PluginSession::raise("onLoad", std::string("no today")); }),
              "onLoad failed: no today");
    EXPECT_NO_THROW(PluginSession::raise("onLoad", std::nullopt));
}

}  // namespace
