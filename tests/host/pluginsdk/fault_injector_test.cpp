// The host's fault injection: the nth call from now on of a host operation
// throws, once; each pending fault fires at its own call, however many wait;
// only host operations can be made to fail. The scenario cases watch it
// through the calls of the shipped module.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_fixture.h"
#include "pluginsdk/world.h"

namespace {

constexpr const char* kLog = "CVarManagerWrapper::log";
constexpr const char* kCount = "ArrayWrapper::Count";

// Whether this call of the operation throws.
bool throws(host::World& world, const char* operation) {
    try {
        world.enter(operation);
    } catch (const std::runtime_error&) {
        return true;
    } catch (const host::ForeignFault&) {
        return true;
    }
    return false;
}

}  // namespace

TEST(PendingFaults, ThousandsEachFireAtTheirCallAndNoOther) {
    host::World world{host::zanquil::kMarker};
    constexpr int kFaults = 32000;
    // Every third call of one operation, injected in reverse order, with
    // another operation's faults in between.
    for (int i = kFaults; i >= 1; --i) {
        world.injectFault(kLog, 3 * i);
        world.injectFault(kCount, i);
    }
    for (int call = 1; call <= 3 * kFaults + 3; ++call) {
        ASSERT_EQ(throws(world, kLog), call % 3 == 0 && call <= 3 * kFaults) << "call " << call;
    }
    for (int call = 1; call <= kFaults + 1; ++call)
        ASSERT_EQ(throws(world, kCount), call <= kFaults) << "call " << call;
}

TEST(PendingFaults, TwoDueAtOneCallFireOnceAndTheFirstInjectedDecides) {
    host::World world{host::zanquil::kMarker};
    world.injectFault(kLog, 2, host::FaultKind::foreign);
    world.enter(kLog);
    // Due at the same call as the first, counted from now.
    world.injectFault(kLog, 1, host::FaultKind::standard);
    EXPECT_THROW(world.enter(kLog), host::ForeignFault);
    EXPECT_NO_THROW(world.enter(kLog));
}

TEST(PendingFaults, ALaterFaultCountsFromItsOwnInjection) {
    host::World world{host::zanquil::kMarker};
    world.injectFault(kLog, 3);
    world.enter(kLog);
    world.injectFault(kLog, 1);
    EXPECT_TRUE(throws(world, kLog));  // call 2 of the first, 1 of the second
    EXPECT_TRUE(throws(world, kLog));  // call 3 of the first
    EXPECT_FALSE(throws(world, kLog));
    world.injectFault(kLog, 2);
    EXPECT_FALSE(throws(world, kLog));
    EXPECT_TRUE(throws(world, kLog));
}

TEST(PendingFaults, ClearedFaultsNeverFire) {
    host::World world{host::zanquil::kMarker};
    world.injectFault(kLog, 1);
    world.clearFaults();
    EXPECT_FALSE(throws(world, kLog));
    EXPECT_THROW(world.injectFault("GameWrapper::Nothing", 1), host::HostError);
    EXPECT_THROW(world.injectFault(kLog, 0), host::HostError);
}

namespace {

using Lines = std::vector<std::string>;
using FaultInjection = HostFixture;

}  // namespace

TEST_F(FaultInjection, AFaultIsSpentOnceItHasFired) {
    play("set znq_enable 1\nfail BallWrapper::SetBallGravityScale\nspawn");
    take();
    EXPECT_EQ(effects("spawn\nspawn"), (Lines{"game: ball gravity 1", "game: ball gravity 1"}));
}

TEST_F(FaultInjection, TheNthCallFromNowOnThrows) {
    play("set znq_enable 1\nfail GameWrapper::IsInGame 3");
    EXPECT_EQ(effects("spawn\nspawn\nspawn\nspawn"),
              (Lines{"game: ball gravity 1", "game: ball gravity 1",
                     hostException(host::World::kBallSpawned, "GameWrapper::IsInGame"),
                     "game: ball gravity 1"}));
}

TEST_F(FaultInjection, FaultsOnOneOperationCountEachCall) {
    play("set znq_enable 1\nfail GameWrapper::IsInGame 1\nfail GameWrapper::IsInGame 2");
    const std::string fault = hostException(host::World::kBallSpawned, "GameWrapper::IsInGame");
    EXPECT_EQ(effects("spawn\nspawn\nspawn"), (Lines{fault, fault, "game: ball gravity 1"}));
    play("fail GameWrapper::IsInGame 2\nfail GameWrapper::IsInGame 1");
    EXPECT_EQ(effects("spawn\nspawn\nspawn"), (Lines{fault, fault, "game: ball gravity 1"}));
    play("fail GameWrapper::IsInGame 2\nfail GameWrapper::IsInGame 2");
    EXPECT_EQ(effects("spawn\nspawn\nspawn"),
              (Lines{"game: ball gravity 1", fault, "game: ball gravity 1"}));
}

TEST_F(FaultInjection, OnlyHostOperationsCanBeMadeToFail) {
    EXPECT_THROW(world.injectFault("GameWrapper::Nothing"), host::HostError);
    EXPECT_THROW(world.injectFault("GameWrapper::IsInGame", 0), host::HostError);
    for (const char* operation : host::World::operations())
        EXPECT_NO_THROW(world.injectFault(operation));
    world.clearFaults();
}

TEST_F(FaultInjection, TheFaultOfAnOperationThePluginNeverCallsNeverFires) {
    play("set znq_enable 1\nfail ServerWrapper::StartOvertime");
    EXPECT_EQ(effects("start\nspawn\nscore 15 0\nnotify"),
              (Lines{"game: ball gravity 1", "console: Ending game", "game: EndGame"}));
}
