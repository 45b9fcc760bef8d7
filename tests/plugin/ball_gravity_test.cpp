// Each ball that spawns while the gate is open gets the gravity
// scale of znq_ballgravity, passed on unchanged.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "host_fixture.h"
#include "pluginsdk/transcript.h"

namespace {

using Lines = std::vector<std::string>;

using ball::kBall;
const Calls& kScale = ball::kGravity;

struct Scale {
    const char* given;  // nullptr: the default
    const char* set;    // as the host writes the float it was given
};

std::ostream& operator<<(std::ostream& os, const Scale& s) {
    return os << (s.given ? s.given : "default");
}

class BallGravityScale : public HostFixture, public ::testing::WithParamInterface<Scale> {};

}  // namespace

TEST_P(BallGravityScale, IsPassedToTheBallUnchanged) {
    play("set znq_enable 1");
    if (GetParam().given) play(std::string("set znq_ballgravity ") + GetParam().given);
    EXPECT_EQ(effects("spawn"), Lines{std::string("game: ball gravity ") + GetParam().set});
    EXPECT_EQ(world.liveWrappers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Spawns, BallGravityScale,
                         ::testing::Values(Scale{nullptr, "1"}, Scale{"1", "1"},
                                           Scale{"0.5", "0.5"}, Scale{"0", "0"}, Scale{"-2", "-2"},
                                           Scale{"-0.25", "-0.25"}, Scale{"3.75", "3.75"},
                                           Scale{"1000", "1000"}, Scale{"0.1", "0.1"},
                                           Scale{"2.5e-3", "0.0025"}));

using BallGravity = HostFixture;

TEST_F(BallGravity, MakesTheseCallsInThisOrder) {
    play("set znq_enable 1");
    EXPECT_EQ(calls("spawn"), gate::kAll + kServer + kBall + kScale);
}

TEST_F(BallGravity, AClosedGateAsksForNeitherServerNorBall) {
    EXPECT_EQ(calls("spawn"), gate::kInGame + gate::kOnline + gate::kEnabled);
    play("set znq_enable 1\nmap unmarked");
    EXPECT_EQ(calls("spawn"),
              gate::kInGame + gate::kOnline + gate::kEnabled + gate::kSequence + gate::kTable);
}

namespace {

// A spawn with no server or no ball: the handler stops there and reads
// nothing; with it back, the next ball gets the scale.
struct Missing {
    const char* name;
    const char* off;
    const char* on;
    Calls calls;  // past the gate
};

std::ostream& operator<<(std::ostream& os, const Missing& m) {
    return os << m.name;
}

const Missing kMissing[] = {
    {"WithoutAServerTheVariableIsNotRead", "server off", "server on", kServer},
    {"WithoutABallTheVariableIsNotRead", "ball off", "ball on", kServer + kBall},
};

class BallGravityMissing : public HostFixture, public ::testing::WithParamInterface<Missing> {};

}  // namespace

TEST_P(BallGravityMissing, StopsThere) {
    const Missing& m = GetParam();
    play(std::string("set znq_enable 1\n") + m.off);
    EXPECT_EQ(calls("spawn"), gate::kAll + m.calls);
    EXPECT_EQ(effects("spawn"), Lines{});
    EXPECT_EQ(effects(std::string(m.on) + "\nspawn"), Lines{"game: ball gravity 1"});
}

INSTANTIATE_TEST_SUITE_P(Spawns, BallGravityMissing, ::testing::ValuesIn(kMissing), caseName);

TEST_F(BallGravity, EveryBallThatSpawnsGetsTheScale) {
    play("set znq_enable 1\nset znq_ballgravity 0.5");
    EXPECT_EQ(
        effects("spawn\nspawn\nspawn"),
        (Lines{"game: ball gravity 0.5", "game: ball gravity 0.5", "game: ball gravity 0.5"}));
}

TEST_F(BallGravity, AChangeDuringPlayReachesTheNextBallOnly) {
    play("set znq_enable 1\nspawn");
    take();
    // Nothing is set on the ball in play, whatever else happens.
    const Calls made =
        calls("set znq_ballgravity 0.5\nscore 3 2\nnotify\nstart\nset znq_ballgravity 2");
    EXPECT_EQ(std::count(made.begin(), made.end(), "BallWrapper::SetBallGravityScale"), 0);
    EXPECT_EQ(effects("spawn"), Lines{"game: ball gravity 2"});
}

TEST_F(BallGravity, NothingIsLoggedOrShown) {
    play("set znq_enable 1\nset znq_stateinchat 1\nset znq_ballgravity 4");
    EXPECT_EQ(effects("spawn"), Lines{"game: ball gravity 4"});
}

// --- step 4 swallows a fault, steps 1 to 3 let it through

struct BallFault {
    const char* operation;
    int nth;  // among the handler's calls of it, past the gate
    bool reachesHost;
};

std::ostream& operator<<(std::ostream& os, const BallFault& f) {
    return os << f.operation << " " << f.nth;
}

class BallGravityFaults : public HostFixture, public ::testing::WithParamInterface<BallFault> {};

TEST_P(BallGravityFaults, OnlyReadingAndApplyingTheScaleIsGuarded) {
    const BallFault& f = GetParam();
    play("set znq_enable 1");
    take();
    // getCvar is also the gate's: its second call is the handler's first.
    const int nth = f.nth + (std::string(f.operation) == "CVarManagerWrapper::getCvar" ? 1 : 0);
    play(std::string("fail ") + f.operation + " " + std::to_string(nth) + "\nspawn");

    const Calls all = gate::kAll + kServer + kBall + kScale;
    Lines expected;
    int seen = 0;
    for (const std::string& call : all) {
        expected.push_back(namedCall(call));
        if (call == f.operation && ++seen == nth) break;
    }
    if (f.reachesHost) expected.push_back(hostException(host::World::kBallSpawned, f.operation));
    EXPECT_EQ(callsNamed(take()), expected);
    EXPECT_EQ(world.liveWrappers(), 0);
    EXPECT_EQ(effects("spawn"), Lines{"game: ball gravity 1"});  // the fault is spent
}

INSTANTIATE_TEST_SUITE_P(
    Spawns, BallGravityFaults,
    ::testing::Values(BallFault{"GameWrapper::GetGameEventAsServer", 1, true},
                      BallFault{"ActorWrapper::IsNull", 1, true},  // the server's
                      BallFault{"ServerWrapper::GetBall", 1, true},
                      BallFault{"ActorWrapper::IsNull", 2, true},  // the ball's
                      BallFault{"CVarManagerWrapper::getCvar", 1, false},
                      BallFault{"CVarWrapper::getFloatValue", 1, false},
                      BallFault{"BallWrapper::SetBallGravityScale", 1, false}));
