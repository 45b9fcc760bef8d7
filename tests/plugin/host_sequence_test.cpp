// The plugin through the host's own load and unload sequences: what a failed
// load leaves, the order the object and globalCvarManager let go of the
// console with deleteMe and without it, a load after an unload, and the
// order onUnload removes the hooks in.
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "host_fixture.h"
#include "loader/plugin_loader.h"
#include "pluginsdk/world.h"
#include "thrown_message.h"

TEST(HostSequence, LoadFailingInOnLoadLeavesNothingBehind) {
    host::World world{host::zanquil::kMarker};
    world.injectFault("GameWrapper::HookEventPost", 2);
    const std::string message = thrownMessage<host::LoadError>(
        [&] { host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH); });
    EXPECT_TRUE(message.ends_with(": onLoad failed: injected fault in GameWrapper::HookEventPost"))
        << message;
    EXPECT_TRUE(world.hooks().empty());
    EXPECT_EQ(world.liveWrappers(), 0);
}

namespace {

// The host's two ways to stop a plugin, and how many references to the
// console manager are left when the plugin object goes.
struct Stop {
    const char* name;
    void (host::LoadedPlugin::*stop)();
    long consoleRefsAtObjectRelease;
};

std::ostream& operator<<(std::ostream& os, const Stop& s) {
    return os << s.name;
}

const Stop kStops[] = {
    // The object's cvarManager and globalCvarManager; and since the object's
    // own one still counted, it let go of gameWrapper first.
    {"UnloadDestroysTheObjectWhileGlobalCvarManagerHolds", &host::LoadedPlugin::unload, 2},
    // The module's exit destroyed the object, after globalCvarManager had let
    // go: only the object's own reference was left.
    {"ModuleExitWithoutDeleteMeReleasesGlobalCvarManagerFirst",
     &host::LoadedPlugin::unloadWithoutDeleteMe, 1},
};

class HostStop : public ::testing::TestWithParam<Stop> {};

}  // namespace

TEST_P(HostStop, ReleasesTheConsoleInItsOrder) {
    const Stop& s = GetParam();
    host::World world{host::zanquil::kMarker};
    host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
    const auto teardown = plugin.teardown();
    (plugin.*s.stop)();
    EXPECT_FALSE(plugin.loaded());
    ASSERT_TRUE(teardown->consoleRefsAtObjectRelease.has_value());
    EXPECT_EQ(*teardown->consoleRefsAtObjectRelease, s.consoleRefsAtObjectRelease);
    EXPECT_TRUE(teardown->hooksLeftAtStop.empty());
}

INSTANTIATE_TEST_SUITE_P(HostSequence, HostStop, ::testing::ValuesIn(kStops), caseName);

TEST(HostSequence, ALoadAfterAnUnloadStartsFromAFreshModule) {
    host::World world{host::zanquil::kMarker};
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const Stop& stop = kStops[round % 2];  // with deleteMe, without, with
        host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
        EXPECT_EQ(world.hooks().size(), std::size(host::zanquil::kHooks));
        const auto teardown = plugin.teardown();
        (plugin.*stop.stop)();
        EXPECT_EQ(teardown->consoleRefsAtObjectRelease, stop.consoleRefsAtObjectRelease);
        EXPECT_TRUE(world.hooks().empty());
    }
    EXPECT_EQ(world.registrations().size(), 3 * host::zanquil::cvars().size());
}

TEST(HostSequence, UnloadTwiceUnloadsOnce) {
    host::World world{host::zanquil::kMarker};
    host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
    plugin.unload();
    plugin.unload();
    plugin.unloadWithoutDeleteMe();
    EXPECT_FALSE(plugin.loaded());
}

using Lifecycle = HostFixture;

TEST_F(Lifecycle, UnloadAndLoadThroughTheScenarioPlayer) {
    play("set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify\nscore 17 15\nnotify");
    take();
    EXPECT_EQ(everything("unload"), unhookTrace());
    EXPECT_TRUE(everything("start\nspawn\ngoal 0\nnotify").empty());
    EXPECT_THROW(play("unload"), host::ScenarioError);

    EXPECT_EQ(calls("load"),
              (Calls(host::zanquil::cvars().size(), "CVarManagerWrapper::registerCvar") +
               Calls{"GameWrapper::HookEventPost", "GameWrapper::HookEventPost",
                     "GameWrapper::HookEventWithCallerPost"}));
    // A fresh object: nothing ended, and the values set before are kept.
    EXPECT_EQ(effects("score 15 15\nnotify"),
              (std::vector<std::string>{"console: Starting overtime",
                                        "chat: Zanquil Plugin: Starting overtime"}));
    EXPECT_THROW(play("load"), host::ScenarioError);
    EXPECT_EQ(world.liveWrappers(), 0);
}

// onUnload removes the hooks in the order it registered them: a removal made
// to fail shows which were still there.
TEST(HostSequence, OnUnloadRemovesTheHooksInTheOrderTheyWereRegistered) {
    const std::vector<std::vector<std::string>> leftWhenRemovalFails = {
        {host::World::kMatchStarted, host::World::kBallSpawned, host::World::kGoalScored},
        {host::World::kBallSpawned, host::World::kGoalScored},
        {host::World::kGoalScored},
    };
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        host::World world{host::zanquil::kMarker};
        host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
        const auto teardown = plugin.teardown();
        world.injectFault("GameWrapper::UnhookEventPost", nth);
        EXPECT_THROW(plugin.unload(), std::runtime_error);
        EXPECT_FALSE(plugin.loaded());
        std::vector<std::string> left;
        for (const auto& hook : teardown->hooksLeftAtStop) left.push_back(hook.event);
        EXPECT_EQ(left, leftWhenRemovalFails[nth - 1]);
    }
}
