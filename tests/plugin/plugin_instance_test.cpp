// getPlugin and deleteMe, called by hand as a host would: one object at one
// address until deleteMe releases it, once, and a fresh one after.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "host_fixture.h"
#include "module_by_hand.h"

namespace {

using BakkesMod::Plugin::BakkesModPlugin;
using PluginInstance = EmptyHostFixture;

}  // namespace

TEST_F(PluginInstance, GetPluginTwiceGivesTheSameAddressAndOneObject) {
    ModuleByHand module(world);
    const std::uintptr_t first = module.getPluginAddress();
    // Watched, not owned: a new object could take the old one's memory.
    std::weak_ptr<BakkesModPlugin> object = *reinterpret_cast<PluginHandle*>(first);
    ASSERT_FALSE(object.expired());
    EXPECT_EQ(module.getPluginAddress(), first);
    EXPECT_EQ(module.getPluginAddress(), first);
    EXPECT_FALSE(object.expired());  // not replaced
    EXPECT_EQ(module.getPlugin().get(), object.lock().get());
    EXPECT_EQ(module.getPlugin().use_count(), 1);  // pluginInstance alone owns it
    EXPECT_TRUE(take().empty());                   // no host call
    module.deleteMe();
}

TEST_F(PluginInstance, ACreatedObjectHasTheConstructionValues) {
    ModuleByHand module(world);
    const PluginHandle& plugin = module.getPlugin();
    EXPECT_EQ(plugin->cvarManager, nullptr);
    EXPECT_EQ(plugin->gameWrapper, nullptr);
    EXPECT_FALSE(fieldsOf(plugin).inOvertime);
    EXPECT_FALSE(fieldsOf(plugin).gameEnded);
    EXPECT_EQ(fieldsOf(plugin).overtimeGoalDifference, 0);
    module.deleteMe();
}

TEST_F(PluginInstance, DeleteMeWithNothingToReleaseDoesNothing) {
    ModuleByHand module(world);
    module.deleteMe();
    module.deleteMe();
    ASSERT_NE(module.getPlugin(), nullptr);
    module.deleteMe();
    EXPECT_EQ(module.getPlugin().use_count(), 1);  // that getPlugin made a new one
    module.deleteMe();
}

TEST_F(PluginInstance, DeleteMeDestroysTheObjectAtOnceWhenTheHostHoldsNoCopy) {
    ModuleByHand module(world);
    std::weak_ptr<BakkesModPlugin> object = module.getPlugin();
    module.deleteMe();
    EXPECT_TRUE(object.expired());
}

TEST_F(PluginInstance, DeleteMeTwiceReleasesTheObjectOnce) {
    ModuleByHand module(world);
    PluginHandle& instance = module.getPlugin();
    PluginHandle hostCopy = instance;
    std::weak_ptr<BakkesModPlugin> object = hostCopy;
    ASSERT_EQ(hostCopy.use_count(), 2);

    module.deleteMe();
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(hostCopy.use_count(), 1);  // lives on in the host's copy
    module.deleteMe();
    EXPECT_EQ(hostCopy.use_count(), 1);
    EXPECT_FALSE(object.expired());

    hostCopy.reset();
    EXPECT_TRUE(object.expired());
}

TEST_F(PluginInstance, GetPluginAfterDeleteMeGivesAFreshObject) {
    ModuleByHand module(world);
    const std::uintptr_t address = module.getPluginAddress();
    {
        PluginHandle plugin = module.getPlugin();
        module.fillHandles(*plugin);
        plugin->onLoad();
        fieldsOf(plugin).gameEnded = true;
        fieldsOf(plugin).inOvertime = true;
        plugin->onUnload();
    }
    std::weak_ptr<BakkesModPlugin> old = module.getPlugin();
    module.deleteMe();
    EXPECT_TRUE(old.expired());

    EXPECT_EQ(module.getPluginAddress(), address);  // pluginInstance is where it was
    const PluginHandle& fresh = module.getPlugin();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->cvarManager, nullptr);
    EXPECT_EQ(fresh->gameWrapper, nullptr);
    EXPECT_FALSE(fieldsOf(fresh).inOvertime);
    EXPECT_FALSE(fieldsOf(fresh).gameEnded);
    EXPECT_EQ(fieldsOf(fresh).overtimeGoalDifference, 0);
    module.deleteMe();
}
