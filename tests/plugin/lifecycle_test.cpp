// The module's exports, the plugin object and its lifetime, seen
// from the host. Some tests drive the entry points by hand, as a host would,
// instead of through the loader's fixed sequence.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZanquilPlugin.h"  // the object's fields, as the host sees them
#include "bakkesmod/plugin/pluginexports.h"
#include "dynamic_library.h"
#include "host_fixture.h"
#include "plugin_loader.h"
#include "world.h"

namespace {

using BakkesMod::Plugin::BakkesModPlugin;
using BakkesMod::Plugin::PluginInfo;
using PluginHandle = std::shared_ptr<BakkesModPlugin>;

// The shipped module opened by hand, with the handles a host gives a plugin.
// Whatever the test holds of the module's must be dropped before it closes.
class OpenedModule {
public:
    // Members are initialised in the order they are declared, so library_ has to stay above
    // record_, which is read from the open library.
    explicit OpenedModule(host::World& world)
        : world_(world), library_(ZANQUIL_MODULE_PATH), record_(host::readRecord(library_)) {}
    // A copy's destructor would clear the world's hooks while the first object was still in use.
    OpenedModule(const OpenedModule&) = delete;
    OpenedModule& operator=(const OpenedModule&) = delete;
    // This runs even after a test has called close() by hand, so both steps of close() have to
    // stand a second call.
    ~OpenedModule() { close(); }

    // The export gives the address of the module's own shared_ptr as an integer. The reference
    // adds no owner and shows later changes, such as deleteMe emptying it; a copy into a
    // PluginHandle does add an owner.
    PluginHandle& getPlugin() { return *reinterpret_cast<PluginHandle*>(record_.getPlugin()); }
    std::uintptr_t getPluginAddress() { return record_.getPlugin(); }
    void deleteMe() { record_.deleteMe(); }

    // What the host does before onLoad.
    void fillHandles(BakkesModPlugin& plugin) {
        // Both assignments share ownership: console goes from one reference to two, which the
        // use_count checks below build on.
        plugin.cvarManager = console;
        plugin.gameWrapper = game;
    }

    // The hooks' callbacks live in the module: they go first.
    void close() {
        // Destroying a callback can run code of the module, which may no longer be mapped once the
        // library is closed.
        world_.clearHooks();
        library_.close();
    }

private:
    host::World& world_;
    host::DynamicLibrary library_;
    const PluginInfo& record_;

public:
    // These two stand below world_ because their initialisers read it. The test's own reference to
    // the console starts the count at 1.
    std::shared_ptr<CVarManagerWrapper> console =
        std::make_shared<CVarManagerWrapper>(world_.consoleAddress());
    std::shared_ptr<GameWrapper> game = std::make_shared<GameWrapper>(world_.gameAddress());
};

// The cast is unchecked: the handle must not be null and must point to the module's ZanquilPlugin,
// built from the same header as this test.
ZanquilPlugin& fieldsOf(const PluginHandle& handle) {
    return static_cast<ZanquilPlugin&>(*handle);
}

// A world whose every line is kept, the module opened by hand.
using ManualHost = EmptyHostFixture;

// Reads the 8-byte word at the given index, 0 to 7 in the 64-byte record. Going from the highest
// byte down, each step shifts the value and adds a byte: 5F followed by seven zeros gives 0x5F, or
// 95.
std::uint64_t slot(const unsigned char* record, int index) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | record[index * 8 + i];  // little-endian
    return value;
}

// The address must lead to a zero-terminated text in a module that is still open; the result is a
// copy.
std::string textAt(std::uint64_t address) {
    return reinterpret_cast<const char*>(address);
}

}  // namespace

// --- the description record

TEST(ExportsRecord, IsSixtyFourBytesWithTheModulesValues) {
    static_assert(sizeof(PluginInfo) == 64);
    host::DynamicLibrary library(ZANQUIL_MODULE_PATH);
    const void* exported = library.symbol("exports");
    ASSERT_NE(exported, nullptr);
    unsigned char bytes[64];
    // Working on raw bytes checks the layout by offset, independent of the field names that the
    // next test uses.
    std::memcpy(bytes, exported, sizeof bytes);

    const unsigned char version[8] = {0x5F, 0, 0, 0, 0, 0, 0, 0};
    const unsigned char type[8] = {0x01, 0, 0, 0, 0, 0, 0, 0};
    // Offset 0 is slot 0 and offset 40 is slot 5. All eight bytes are compared, so those above the
    // value must be zero too.
    EXPECT_EQ(std::memcmp(bytes + 0, version, 8), 0);
    EXPECT_EQ(std::memcmp(bytes + 40, type, 8), 0);

    const std::string path = textAt(slot(bytes, 1));
    // Just the end is compared, since the directories in front can differ from one build place to
    // another.
    EXPECT_TRUE(path.ends_with("ZanquilPlugin.cpp")) << path;
    EXPECT_EQ(textAt(slot(bytes, 2)), "ZanquilPlugin");
    EXPECT_EQ(textAt(slot(bytes, 3)), "Zanquil Plugin");
    EXPECT_EQ(textAt(slot(bytes, 4)), "1.0.1.1");
    EXPECT_EQ(textAt(slot(bytes, 4)), ZANQUIL_VERSION);  // the project's one version
    EXPECT_EQ(slot(bytes, 6), reinterpret_cast<std::uintptr_t>(library.symbol("getPlugin")));
    EXPECT_EQ(slot(bytes, 7), reinterpret_cast<std::uintptr_t>(library.symbol("deleteMe")));
    // Without these two checks, a missing function and an empty slot would both read as zero and
    // pass the comparisons above.
    EXPECT_NE(library.symbol("getPlugin"), nullptr);
    EXPECT_NE(library.symbol("deleteMe"), nullptr);
}

TEST(ExportsRecord, IsWhatTheLoaderReads) {
    host::World world;
    host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
    const PluginInfo& record = plugin.record();
    EXPECT_EQ(record.apiBuildVersion, 95u);
    EXPECT_EQ(record.pluginType, 1u);
    EXPECT_STREQ(record.className, "ZanquilPlugin");
    EXPECT_STREQ(record.pluginName, "Zanquil Plugin");
    EXPECT_STREQ(record.pluginVersion, "1.0.1.1");
    // The loader must refer to the exported record itself, not to a copy of it.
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
    // EXPECT rather than ASSERT lets one run name all the missing members.
    for (const char* name : members) EXPECT_NE(library.symbol(name), nullptr) << name;
}
#endif

// --- getPlugin and deleteMe

TEST_F(ManualHost, GetPluginTwiceGivesTheSameAddressAndOneObject) {
    OpenedModule module(world);
    const std::uintptr_t first = module.getPluginAddress();
    // Watched, not owned: a new object could take the old one's memory.
    std::weak_ptr<BakkesModPlugin> object = *reinterpret_cast<PluginHandle*>(first);
    ASSERT_FALSE(object.expired());
    // The address belongs to the module's pointer, not to the object, so an equal address alone
    // would not prove that the object is the same. The weak pointer settles that.
    EXPECT_EQ(module.getPluginAddress(), first);
    EXPECT_EQ(module.getPluginAddress(), first);
    EXPECT_FALSE(object.expired());  // not replaced
    // lock() owns the object just until this statement ends, so it does not disturb the count of 1
    // checked next.
    EXPECT_EQ(module.getPlugin().get(), object.lock().get());
    EXPECT_EQ(module.getPlugin().use_count(), 1);  // pluginInstance alone owns it
    EXPECT_TRUE(take().empty());                   // no host call
    module.deleteMe();
}

TEST_F(ManualHost, ACreatedObjectHasTheConstructionValues) {
    OpenedModule module(world);
    const PluginHandle& plugin = module.getPlugin();
    EXPECT_EQ(plugin->cvarManager, nullptr);
    EXPECT_EQ(plugin->gameWrapper, nullptr);
    EXPECT_FALSE(fieldsOf(plugin).inOvertime);
    EXPECT_FALSE(fieldsOf(plugin).gameEnded);
    // The difference stays 0 until onLoad sets it to 2.
    EXPECT_EQ(fieldsOf(plugin).overtimeGoalDifference, 0);
    module.deleteMe();
}

TEST_F(ManualHost, DeleteMeWithNothingToReleaseDoesNothing) {
    OpenedModule module(world);
    module.deleteMe();
    module.deleteMe();
    // getPlugin creates an object when there is none, so this call gives the next deleteMe
    // something to release.
    ASSERT_NE(module.getPlugin(), nullptr);
    module.deleteMe();
    EXPECT_EQ(module.getPlugin().use_count(), 1);  // that getPlugin made a new one
    module.deleteMe();
}

TEST_F(ManualHost, DeleteMeDestroysTheObjectAtOnceWhenTheHostHoldsNoCopy) {
    OpenedModule module(world);
    // A weak pointer does not count as an owner, so the module's handle is the last one and
    // deleteMe ends the object.
    std::weak_ptr<BakkesModPlugin> object = module.getPlugin();
    module.deleteMe();
    EXPECT_TRUE(object.expired());
}

TEST_F(ManualHost, DeleteMeTwiceReleasesTheObjectOnce) {
    OpenedModule module(world);
    // Kept as a reference so that the module's pointer can be looked at after deleteMe. Calling
    // getPlugin again there would create a new object and hide the null.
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

    // The last owner goes while the module is still open, because the object's destructor is code
    // of the module.
    hostCopy.reset();
    EXPECT_TRUE(object.expired());
}

TEST_F(ManualHost, GetPluginAfterDeleteMeGivesAFreshObject) {
    OpenedModule module(world);
    const std::uintptr_t address = module.getPluginAddress();
    {
        // This copy lives in its own block: were it still held at deleteMe, the old object would
        // survive and the expired() check would fail.
        PluginHandle plugin = module.getPlugin();
        module.fillHandles(*plugin);
        plugin->onLoad();
        // The flags are set after onLoad, which would clear them. They mark the old object, so a
        // reused one would show below.
        fieldsOf(plugin).gameEnded = true;
        fieldsOf(plugin).inOvertime = true;
        plugin->onUnload();
    }
    // No deleteMe has run yet, so this still gives the old object.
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

// --- onLoad and onUnload

TEST_F(ManualHost, OnLoadSharesTheConsoleSetsTheFieldsRegistersThenHooks) {
    OpenedModule module(world);
    PluginHandle plugin = module.getPlugin();
    module.fillHandles(*plugin);
    ASSERT_EQ(module.console.use_count(), 2);  // ours and the object's
    plugin->onLoad();

    // The order matters as well as the number: all six registrations come before the first hook.
    const std::vector<std::string> expected = {
        "trace: CVarManagerWrapper::registerCvar",     "trace: CVarManagerWrapper::registerCvar",
        "trace: CVarManagerWrapper::registerCvar",     "trace: CVarManagerWrapper::registerCvar",
        "trace: CVarManagerWrapper::registerCvar",     "trace: CVarManagerWrapper::registerCvar",
        "trace: GameWrapper::HookEventPost",           "trace: GameWrapper::HookEventPost",
        "trace: GameWrapper::HookEventWithCallerPost",
    };
    EXPECT_EQ(take(), expected);
    EXPECT_EQ(module.console.use_count(), 3);  // and globalCvarManager's
    EXPECT_EQ(world.registrations().size(), 6u);
    EXPECT_EQ(world.liveWrappers(), 0);  // each registration's result let go
    EXPECT_FALSE(fieldsOf(plugin).inOvertime);
    EXPECT_FALSE(fieldsOf(plugin).gameEnded);
    EXPECT_EQ(fieldsOf(plugin).overtimeGoalDifference, 2);

    // The world lists its hooks in the order they were made, so these entries match the last three
    // traces.
    const auto hooks = world.hooks();
    ASSERT_EQ(hooks.size(), 3u);
    EXPECT_EQ(hooks[0].event, host::World::kMatchStarted);
    EXPECT_EQ(hooks[0].kind, host::HookKind::Post);
    EXPECT_EQ(hooks[1].event, host::World::kBallSpawned);
    EXPECT_EQ(hooks[1].kind, host::HookKind::Post);
    EXPECT_EQ(hooks[2].event, host::World::kGoalScored);
    EXPECT_EQ(hooks[2].kind, host::HookKind::WithCallerPost);

    plugin->onUnload();
    // With the test's copy dropped first, the deleteMe that follows releases the last owner and
    // destroys the object.
    plugin.reset();
    module.deleteMe();
}

TEST_F(ManualHost, OnLoadOnAnObjectWhoseFlagsAreTrueClearsThem) {
    OpenedModule module(world);
    PluginHandle plugin = module.getPlugin();
    module.fillHandles(*plugin);
    plugin->onLoad();
    world.setCvar("znq_enable", "1");
    world.setCvar("znq_overtime", "1");

    // Through the referee: overtime, then its end.
    world.gameState().setScore(0, 15);
    // At 15 15 the first notify opens overtime. The second sees 17 15, a lead of 2, and ends the
    // match; inOvertime stays true after that end.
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
    // Trace lines are allowed because the handler may still call the host. A console, chat or game
    // line would mean that the ended match was refereed again.
    for (const auto& line : take()) EXPECT_TRUE(host::isTrace(line)) << line;  // ended

    // A new load of the same object, as after an unload.
    plugin->onUnload();
    // The same object is loaded again without deleteMe, so the cleared flags must come from onLoad
    // and not from construction.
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
    // Six registrations for each of the two loads: a name registered again is counted again.
    EXPECT_EQ(world.registrations().size(), 12u);

    plugin->onUnload();
    plugin.reset();
    module.deleteMe();
}

TEST_F(ManualHost, AfterOnUnloadNoHandlerRuns) {
    OpenedModule module(world);
    PluginHandle plugin = module.getPlugin();
    module.fillHandles(*plugin);
    plugin->onLoad();
    world.setCvar("znq_enable", "1");
    world.setCvar("znq_stateinchat", "1");
    // Both flags are set by hand so that the checks at the end would notice an onUnload that reset
    // them.
    fieldsOf(plugin).inOvertime = true;
    fieldsOf(plugin).gameEnded = true;
    take();

    plugin->onUnload();
    // The hook made with HookEventWithCallerPost is removed through the same call as the two plain
    // ones.
    const std::vector<std::string> unhooks = {"trace: GameWrapper::UnhookEventPost",
                                              "trace: GameWrapper::UnhookEventPost",
                                              "trace: GameWrapper::UnhookEventPost"};
    EXPECT_EQ(take(), unhooks);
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
    // The three holders are the test, the object and globalCvarManager: onUnload gives up none of
    // the references.
    EXPECT_EQ(module.console.use_count(), 3);
    plugin.reset();
    module.deleteMe();
}

TEST_F(ManualHost, GlobalCvarManagerHoldsTheConsoleUntilModuleExit) {
    OpenedModule module(world);
    {
        // The copy ends with this block, which leaves the module's handle as the only owner for
        // deleteMe to release.
        PluginHandle plugin = module.getPlugin();
        module.fillHandles(*plugin);
        plugin->onLoad();
        plugin->onUnload();
    }
    ASSERT_EQ(module.console.use_count(), 3);  // ours, the object's, globalCvarManager's
    module.deleteMe();
    EXPECT_EQ(module.console.use_count(), 2);  // the object is gone, globalCvarManager holds
    // Closing by hand lets the count be read afterwards. The test's own reference keeps the
    // console alive through the module's exit.
    module.close();
    EXPECT_EQ(module.console.use_count(), 1);  // released at module exit
}

TEST_F(ManualHost, OnLoadLetsAFailureThroughKeepingWhatItRegistered) {
    OpenedModule module(world);
    PluginHandle plugin = module.getPlugin();
    module.fillHandles(*plugin);
    // onLoad makes this call once, as its last step, so everything before it has already happened.
    world.injectFault("GameWrapper::HookEventWithCallerPost");
    try {
        plugin->onLoad();
        // Recorded as a test failure, not thrown, so the handler below does not swallow it.
        ADD_FAILURE() << "onLoad caught the fault";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "injected fault in GameWrapper::HookEventWithCallerPost");
    }
    EXPECT_EQ(world.registrations().size(), 6u);
    // The two plain hooks stay in place: onLoad undoes nothing when it fails.
    EXPECT_EQ(world.hooks().size(), 2u);
    EXPECT_EQ(world.liveWrappers(), 0);
    // Cleans up after a partial load. Its removals include the goal hook, which was never made,
    // and that must not throw.
    plugin->onUnload();
    plugin.reset();
    module.deleteMe();
}

TEST_F(ManualHost, OnLoadFailingAtARegistrationHasSetTheHandleAndTheFields) {
    OpenedModule module(world);
    PluginHandle plugin = module.getPlugin();
    module.fillHandles(*plugin);
    world.injectFault("CVarManagerWrapper::registerCvar", 3);
    EXPECT_THROW(plugin->onLoad(), std::runtime_error);
    // The third registration fails, so two are on record and no hook has been reached.
    EXPECT_EQ(world.registrations().size(), 2u);
    EXPECT_TRUE(world.hooks().empty());
    EXPECT_EQ(module.console.use_count(), 3);  // globalCvarManager came first
    EXPECT_EQ(fieldsOf(plugin).overtimeGoalDifference, 2);
    EXPECT_EQ(world.liveWrappers(), 0);
    plugin.reset();
    module.deleteMe();
}

// --- the host's sequences

TEST(HostSequence, LoadFailingInOnLoadLeavesNothingBehind) {
    host::World world;
    // The first hook is already in place when the second fails, so there is something for the
    // loader to clear away.
    world.injectFault("GameWrapper::HookEventPost", 2);
    try {
        host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
        ADD_FAILURE() << "the load went through";
    } catch (const host::LoadError& e) {
        EXPECT_TRUE(std::string(e.what()).ends_with(
            ": onLoad failed: injected fault in GameWrapper::HookEventPost"))
            << e.what();
    }
    // Unlike a bare onLoad, which leaves its earlier hooks behind, a failed load through the
    // loader must leave none.
    EXPECT_TRUE(world.hooks().empty());
    EXPECT_EQ(world.liveWrappers(), 0);
}

TEST(HostSequence, UnloadDestroysTheObjectWhileGlobalCvarManagerHolds) {
    host::World world;
    host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
    // Taken before the stop, and still readable after it, because the module is gone by the time
    // of the checks.
    const auto teardown = plugin.teardown();
    plugin.unload();
    EXPECT_FALSE(plugin.loaded());
    // Stops the test if the release was never seen; reading an empty optional would be undefined
    // behaviour.
    ASSERT_TRUE(teardown->consoleRefsAtObjectRelease.has_value());
    // The object's cvarManager and globalCvarManager; and since the object's
    // own one still counted, it let go of gameWrapper first.
    EXPECT_EQ(*teardown->consoleRefsAtObjectRelease, 2);
    EXPECT_TRUE(teardown->hooksLeftAtStop.empty());
}

TEST(HostSequence, ModuleExitWithoutDeleteMeReleasesGlobalCvarManagerFirst) {
    host::World world;
    host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
    const auto teardown = plugin.teardown();
    plugin.unloadWithoutDeleteMe();
    EXPECT_FALSE(plugin.loaded());
    // The module's exit destroyed the object, after globalCvarManager had let
    // go: only the object's own reference was left.
    ASSERT_TRUE(teardown->consoleRefsAtObjectRelease.has_value());
    EXPECT_EQ(*teardown->consoleRefsAtObjectRelease, 1);
    EXPECT_TRUE(teardown->hooksLeftAtStop.empty());
}

TEST(HostSequence, ALoadAfterAnUnloadStartsFromAFreshModule) {
    host::World world;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
        // One world serves all the rounds, so hooks left by an earlier round would push this above
        // 3.
        EXPECT_EQ(world.hooks().size(), 3u);
        const auto teardown = plugin.teardown();
        if (round == 1) {
            plugin.unloadWithoutDeleteMe();
            // Comparing the optional directly also fails when it is empty, so no separate check is
            // needed.
            EXPECT_EQ(teardown->consoleRefsAtObjectRelease, 1);
        } else {
            plugin.unload();
            EXPECT_EQ(teardown->consoleRefsAtObjectRelease, 2);
        }
        EXPECT_TRUE(world.hooks().empty());
    }
    // Three loads of six registrations each: the world's list keeps growing across unloads.
    EXPECT_EQ(world.registrations().size(), 18u);
}

TEST(HostSequence, UnloadTwiceUnloadsOnce) {
    host::World world;
    host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
    plugin.unload();
    // A repeated stop must do nothing, whichever of the two ways it takes.
    plugin.unload();
    plugin.unloadWithoutDeleteMe();
    EXPECT_FALSE(plugin.loaded());
}

using Lifecycle = HostFixture;

TEST_F(Lifecycle, UnloadAndLoadThroughTheScenarioPlayer) {
    // Overtime opens at 15 15 and ends at 17 15, so the object that is about to be unloaded has
    // its ended flag set.
    play("set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify\nscore 17 15\nnotify");
    take();
    EXPECT_EQ(everything("unload"),
              (std::vector<std::string>{"trace: GameWrapper::UnhookEventPost",
                                        "trace: GameWrapper::UnhookEventPost",
                                        "trace: GameWrapper::UnhookEventPost"}));
    EXPECT_TRUE(everything("start\nspawn\ngoal 0\nnotify").empty());
    // The scenario player treats a second unload as an error, whereas LoadedPlugin::unload accepts
    // it.
    EXPECT_THROW(play("unload"), host::ScenarioError);

    EXPECT_EQ(calls("load"), (Calls(6, "CVarManagerWrapper::registerCvar") +
                              Calls{"GameWrapper::HookEventPost", "GameWrapper::HookEventPost",
                                    "GameWrapper::HookEventWithCallerPost"}));
    // A fresh object: nothing ended, and the values set before are kept.
    EXPECT_EQ(effects("score 15 15\nnotify"),
              (std::vector<std::string>{"console: Starting overtime",
                                        "chat: Zanquil Plugin: Starting overtime"}));
    EXPECT_THROW(play("load"), host::ScenarioError);
    EXPECT_EQ(world.liveWrappers(), 0);
}

// The lead that decides is the object's field wherever it is used: with it
// set to 3, the announcement says 3 and only a lead of 3 ends a match.
TEST_F(ManualHost, TheAnnouncementAndTheRefereeReadOvertimeGoalDifference) {
    OpenedModule module(world);
    PluginHandle plugin = module.getPlugin();
    module.fillHandles(*plugin);
    plugin->onLoad();
    // This must come after onLoad, which would overwrite the 3 with 2.
    fieldsOf(plugin).overtimeGoalDifference = 3;
    for (const char* name : {"znq_enable", "znq_stateinchat", "znq_overtime"})
        world.setCvar(name, "1");
    // The first take() throws away earlier lines, so the result holds just what act caused.
    // take(false) leaves out the traces.
    auto effects = [&](auto&& act) {
        take();
        act();
        return take(false);
    };
    auto goal = [&](int s0, int s1) {
        return effects([&] {
            world.gameState().setScore(0, s0);
            world.gameState().setScore(1, s1);
            world.notifyGoal();
        });
    };
    using Lines = std::vector<std::string>;

    EXPECT_EQ(
        effects([&] { world.startMatch(); }),
        (Lines{"chat: Zanquil Plugin: Goals to win: 15", "chat: Zanquil Plugin: Overtime: enabled",
               "chat: Zanquil Plugin: Goals difference to win in overtime: 3"}));
    EXPECT_EQ(goal(15, 13), Lines{});  // a lead of 2 no longer ends the match
    // 16 - 13 = 3 meets the changed difference, while 15 - 13 = 2 above did not.
    EXPECT_EQ(goal(16, 13), (Lines{"console: Ending game", "game: EndGame"}));

    world.setCvar("znq_stateinchat", "0");
    // The match ended at 16 13, so a new one has to start before the referee acts again. With
    // znq_stateinchat off, its announcement is not wanted here and the result is ignored.
    effects([&] { world.startMatch(); });
    EXPECT_EQ(goal(15, 15),
              (Lines{"console: Starting overtime", "chat: Zanquil Plugin: Starting overtime"}));
    EXPECT_EQ(goal(17, 15), Lines{});
    // A lead of 18 - 15 = 3 ends overtime. Unlike the regular end, this one starts a new game and
    // puts both scores back before it ends the game.
    EXPECT_EQ(goal(18, 15),
              (Lines{"console: Ending game after overtime", "game: StartNewGame",
                     "game: team 0 score 18", "game: team 1 score 15", "game: EndGame"}));
    plugin->onUnload();
    plugin.reset();
    module.deleteMe();
}

// onUnload removes the hooks in the order it registered them: a removal made
// to fail shows which were still there.
TEST(HostSequence, OnUnloadRemovesTheHooksInTheOrderTheyWereRegistered) {
    // Row nth - 1 lists the hooks left when removal nth fails: at nth = 2 the match start hook is
    // gone and two remain.
    const std::vector<std::vector<std::string>> leftWhenRemovalFails = {
        {host::World::kMatchStarted, host::World::kBallSpawned, host::World::kGoalScored},
        {host::World::kBallSpawned, host::World::kGoalScored},
        {host::World::kGoalScored},
    };
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        // A fresh world for each round keeps the fault and the hooks of one round out of the next.
        host::World world;
        host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
        const auto teardown = plugin.teardown();
        world.injectFault("GameWrapper::UnhookEventPost", nth);
        EXPECT_THROW(plugin.unload(), std::runtime_error);
        // The fault reaches the caller, yet the plugin must still end up unloaded.
        EXPECT_FALSE(plugin.loaded());
        std::vector<std::string> left;
        for (const auto& hook : teardown->hooksLeftAtStop) left.push_back(hook.event);
        EXPECT_EQ(left, leftWhenRemovalFails[nth - 1]);
    }
}
