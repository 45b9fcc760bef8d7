// onLoad and onUnload, called by hand as a host would: what onLoad shares,
// sets, registers and hooks, in that order, also when a host call fails
// on the way; and that after onUnload no handler runs.
#include <cstddef>
#include <iterator>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "host_fixture.h"
#include "module_by_hand.h"
#include "profile/profile.h"
#include "thrown_message.h"

namespace {

using LoadAndUnload = EmptyHostFixture;

}  // namespace

TEST_F(LoadAndUnload, OnLoadSharesTheConsoleSetsTheFieldsRegistersThenHooks) {
    ModuleByHand module(world);
    PluginHandle plugin = module.getPlugin();
    module.fillHandles(*plugin);
    ASSERT_EQ(module.console.use_count(), 2);  // ours and the object's
    plugin->onLoad();

    std::vector<std::string> expected(host::zanquil::cvars().size(),
                                      namedCall("CVarManagerWrapper::registerCvar"));
    for (const char* hook : {"GameWrapper::HookEventPost", "GameWrapper::HookEventPost",
                             "GameWrapper::HookEventWithCallerPost"})
        expected.push_back(namedCall(hook));
    EXPECT_EQ(callsNamed(take()), expected);
    EXPECT_EQ(module.console.use_count(), 3);  // and globalCvarManager's
    EXPECT_EQ(world.registrations().size(), host::zanquil::cvars().size());
    EXPECT_EQ(world.liveWrappers(), 0);  // each registration's result let go
    EXPECT_FALSE(fieldsOf(plugin).inOvertime);
    EXPECT_FALSE(fieldsOf(plugin).gameEnded);
    EXPECT_EQ(fieldsOf(plugin).overtimeGoalDifference, 2);

    const auto hooks = world.hooks();
    ASSERT_EQ(hooks.size(), std::size(host::zanquil::kHooks));
    EXPECT_EQ(hooks[0].event, host::World::kMatchStarted);
    EXPECT_EQ(hooks[0].kind, host::HookKind::post);
    EXPECT_EQ(hooks[1].event, host::World::kBallSpawned);
    EXPECT_EQ(hooks[1].kind, host::HookKind::post);
    EXPECT_EQ(hooks[2].event, host::World::kGoalScored);
    EXPECT_EQ(hooks[2].kind, host::HookKind::withCallerPost);

    module.unload(plugin);
}

TEST_F(LoadAndUnload, OnLoadOnAnObjectWhoseFlagsAreTrueClearsThem) {
    ModuleByHand module(world);
    PluginHandle plugin = module.load();
    world.setCvar("znq_enable", "1");
    world.setCvar("znq_overtime", "1");

    // Through the referee: overtime, then its end.
    world.gameState().setScore(0, 15);
    world.gameState().setScore(1, 15);
    world.notifyGoal();
    world.gameState().setScore(0, 17);
    world.notifyGoal();
    ASSERT_TRUE(fieldsOf(plugin).inOvertime);
    ASSERT_TRUE(fieldsOf(plugin).gameEnded);
    take();
    world.gameState().setScore(0, 15);
    world.gameState().setScore(1, 15);
    world.notifyGoal();
    for (const auto& line : take()) EXPECT_TRUE(host::isTrace(line)) << line;  // ended

    // A new load of the same object, as after an unload.
    plugin->onUnload();
    plugin->onLoad();
    EXPECT_FALSE(fieldsOf(plugin).inOvertime);
    EXPECT_FALSE(fieldsOf(plugin).gameEnded);
    EXPECT_EQ(fieldsOf(plugin).overtimeGoalDifference, 2);
    take();

    // Neither flag blocks the overtime start any more; the host kept the
    // values set before (a name registered again keeps its value).
    world.notifyGoal();
    const std::vector<std::string> expected = {"console: Starting overtime",
                                               "chat: Zanquil Plugin: Starting overtime"};
    EXPECT_EQ(take(false), expected);
    EXPECT_EQ(world.registrations().size(), 2 * host::zanquil::cvars().size());

    module.unload(plugin);
}

TEST_F(LoadAndUnload, AfterOnUnloadNoHandlerRuns) {
    ModuleByHand module(world);
    PluginHandle plugin = module.load();
    world.setCvar("znq_enable", "1");
    world.setCvar("znq_stateinchat", "1");
    fieldsOf(plugin).inOvertime = true;
    fieldsOf(plugin).gameEnded = true;
    take();

    plugin->onUnload();
    EXPECT_EQ(take(), unhookTrace());
    EXPECT_TRUE(world.hooks().empty());

    // Not one host call, not one line.
    world.startMatch();
    world.spawnBall();
    world.scoreGoal(0);
    world.gameState().setScore(0, 15);
    world.notifyGoal();
    world.fire(host::World::kGoalScored);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(world.liveWrappers(), 0);

    // onUnload leaves the rest as it was.
    EXPECT_EQ(fieldsOf(plugin).overtimeGoalDifference, 2);
    EXPECT_TRUE(fieldsOf(plugin).inOvertime);
    EXPECT_TRUE(fieldsOf(plugin).gameEnded);
    EXPECT_NE(world.findCvar("znq_enable"), nullptr);
    EXPECT_EQ(module.console.use_count(), 3);
    plugin.reset();
    module.deleteMe();
}

TEST_F(LoadAndUnload, GlobalCvarManagerHoldsTheConsoleUntilModuleExit) {
    ModuleByHand module(world);
    {
        PluginHandle plugin = module.getPlugin();
        module.fillHandles(*plugin);
        plugin->onLoad();
        plugin->onUnload();
    }
    ASSERT_EQ(module.console.use_count(), 3);  // ours, the object's, globalCvarManager's
    module.deleteMe();
    EXPECT_EQ(module.console.use_count(), 2);  // the object is gone, globalCvarManager holds
    module.close();
    EXPECT_EQ(module.console.use_count(), 1);  // released at module exit
}

// --- onLoad lets a failure of the host through, keeping what it did before

namespace {

struct OnLoadFault {
    const char* name;
    const char* operation;  // the failing host call
    int nth;
    std::size_t registered;  // what was done before it
    std::size_t hooked;
};

std::ostream& operator<<(std::ostream& os, const OnLoadFault& f) {
    return os << f.name;
}

const OnLoadFault kOnLoadFaults[] = {
    {"OnLoadFailingAtARegistrationHasSetTheHandleAndTheFields", "CVarManagerWrapper::registerCvar",
     3, 2, 0},
    {"OnLoadLetsAFailureThroughKeepingWhatItRegistered", "GameWrapper::HookEventWithCallerPost", 1,
     host::zanquil::cvars().size(), 2},
};

class OnLoadFaults : public EmptyHostFixture, public ::testing::WithParamInterface<OnLoadFault> {};

}  // namespace

TEST_P(OnLoadFaults, PassOutAfterTheHandleAndTheFieldsAreSet) {
    const OnLoadFault& f = GetParam();
    ModuleByHand module(world);
    PluginHandle plugin = module.getPlugin();
    module.fillHandles(*plugin);
    world.injectFault(f.operation, f.nth);
    EXPECT_EQ(thrownMessage<std::runtime_error>([&] { plugin->onLoad(); }),
              "injected fault in " + std::string(f.operation));
    EXPECT_EQ(world.registrations().size(), f.registered);
    EXPECT_EQ(world.hooks().size(), f.hooked);
    EXPECT_EQ(module.console.use_count(), 3);  // globalCvarManager came first
    EXPECT_EQ(fieldsOf(plugin).overtimeGoalDifference, 2);
    EXPECT_EQ(world.liveWrappers(), 0);
    module.unload(plugin);
}

INSTANTIATE_TEST_SUITE_P(LoadAndUnload, OnLoadFaults, ::testing::ValuesIn(kOnLoadFaults), caseName);
