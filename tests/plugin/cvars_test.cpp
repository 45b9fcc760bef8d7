// The six console variables, their registration, defaults and
// bounds, and reads made afresh at every event.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using Cvars = HostFixture;
namespace zanquil = host::validate::zanquil;

}  // namespace

TEST_F(Cvars, TheSixAreRegisteredInOrderWithTheirArguments) {
    EXPECT_EQ(world.registrations(), zanquil::cvars());
}

TEST_F(Cvars, NeverSetTheyHoldTheirDefaults) {
    ASSERT_EQ(zanquil::cvars().size(), 6u);
    for (const host::CvarRegistration& r : zanquil::cvars()) {
        const host::ConsoleVariable* cvar = world.findCvar(r.name);
        ASSERT_NE(cvar, nullptr) << r.name;
        EXPECT_EQ(cvar->value, r.defaultValue) << r.name;
    }
}

TEST_F(Cvars, ThePluginReadsTheDefaults) {
    // znq_enable false: the gate closes at its third step.
    EXPECT_EQ(calls("spawn"), gate::kInGame + gate::kOnline + gate::kEnabled);
    play("set znq_enable 1");
    // znq_ballgravity 1.
    EXPECT_EQ(effects("spawn"), Lines{"game: ball gravity 1"});
    // znq_stateinchat false: no announcement.
    EXPECT_EQ(effects("start"), Lines{});
    // znq_scoretowin 15 and znq_overtime false: a tie at 15 is an end.
    EXPECT_EQ(effects("score 14 14\nnotify"), Lines{});
    EXPECT_EQ(effects("score 15 15\nnotify"), (Lines{"console: Ending game", "game: EndGame"}));
    // znq_overtime_resetongoal false: overtime starts without the game's own.
    EXPECT_EQ(effects("start\nset znq_overtime 1\nscore 15 15\nnotify"),
              (Lines{"console: Starting overtime", "chat: Zanquil Plugin: Starting overtime"}));
}

// --- bounds, applied by the host

struct Bound {
    const char* name;
    const char* given;
    const char* held;
};

std::ostream& operator<<(std::ostream& os, const Bound& b) {
    return os << b.name << " " << b.given << " -> " << b.held;
}

class CvarBounds : public HostFixture, public ::testing::WithParamInterface<Bound> {};

TEST_P(CvarBounds, TheHostHoldsTheValueWithinTheBounds) {
    const Bound& b = GetParam();
    play(std::string("set ") + b.name + " " + b.given);
    ASSERT_NE(world.findCvar(b.name), nullptr);
    EXPECT_EQ(world.findCvar(b.name)->value, b.held);
}

INSTANTIATE_TEST_SUITE_P(
    Registration, CvarBounds,
    ::testing::Values(Bound{"znq_scoretowin", "20", "20"}, Bound{"znq_scoretowin", "1", "1"},
                      Bound{"znq_scoretowin", "50", "50"}, Bound{"znq_scoretowin", "0", "1"},
                      Bound{"znq_scoretowin", "-7", "1"}, Bound{"znq_scoretowin", "51", "50"},
                      Bound{"znq_scoretowin", "1000", "50"}, Bound{"znq_enable", "1", "1"},
                      Bound{"znq_enable", "2", "1"}, Bound{"znq_enable", "-1", "0"},
                      Bound{"znq_stateinchat", "5", "1"}, Bound{"znq_overtime", "3", "1"},
                      Bound{"znq_overtime_resetongoal", "-2", "0"},
                      // Beyond a float's range: the nearest float, then the bounds.
                      Bound{"znq_scoretowin", "1e40", "50"}, Bound{"znq_scoretowin", "-1e40", "1"},
                      Bound{"znq_enable", "1e-50", "0"},
                      // No bounds: the text as given.
                      Bound{"znq_ballgravity", "-3", "-3"},
                      Bound{"znq_ballgravity", "1000", "1000"}, Bound{"znq_ballgravity", "0", "0"},
                      Bound{"znq_ballgravity", "0.25", "0.25"},
                      // A leading '+' is part of the number, bounded or not.
                      Bound{"znq_scoretowin", "+5", "5"}, Bound{"znq_enable", "+1", "1"},
                      Bound{"znq_ballgravity", "+2", "+2"},
                      Bound{"znq_ballgravity", "inf", "inf"}));

TEST_F(Cvars, TheScoreToWinIsReadWithinItsBounds) {
    play("set znq_enable 1\nset znq_stateinchat 1");
    EXPECT_EQ(effects("set znq_scoretowin 99\nstart"),
              (Lines{"chat: Zanquil Plugin: Goals to win: 50",
                     "chat: Zanquil Plugin: Overtime: disabled"}));
    EXPECT_EQ(effects("set znq_scoretowin 0\nstart"),
              (Lines{"chat: Zanquil Plugin: Goals to win: 1",
                     "chat: Zanquil Plugin: Overtime: disabled"}));
}

TEST_F(Cvars, ATextBeyondAFloatsRangeReadsAsTheNearestFloat) {
    play("set znq_enable 1");
    EXPECT_EQ(effects("set znq_ballgravity 1e40\nspawn"), Lines{"game: ball gravity inf"});
    EXPECT_EQ(effects("set znq_ballgravity -1e40\nspawn"), Lines{"game: ball gravity -inf"});
    EXPECT_EQ(effects("set znq_ballgravity 1e-50\nspawn"), Lines{"game: ball gravity 0"});
}

TEST_F(Cvars, EveryVariableRefusesAValueThatIsNoNumber) {
    for (const host::CvarRegistration& r : zanquil::cvars()) {
        const std::string& name = r.name;
        const std::string before = world.findCvar(name)->value;
        for (const char* value : {"many", "nan", "-nan", "12abc", "", "+", "++1", "+-1", "0x10"}) {
            SCOPED_TRACE(std::string(name) + " " + value);
            EXPECT_THROW(world.setCvar(name, value), host::HostError);
            EXPECT_EQ(world.findCvar(name)->value, before);
        }
    }
}

TEST_F(Cvars, ThePluginReadsAPlusSignAsPartOfTheNumber) {
    play("set znq_enable 1\nset znq_ballgravity +0.5");
    EXPECT_EQ(effects("spawn"), Lines{"game: ball gravity 0.5"});
}

TEST_F(Cvars, AnUnregisteredNameCannotBeSet) {
    EXPECT_THROW(world.setCvar("znq_nothing", "1"), host::HostError);
    EXPECT_THROW(play("set znq_nothing 1"), host::ScenarioError);
}

// --- read afresh

TEST_F(Cvars, AScoreToWinChangedBetweenTwoGoalsIsUsedForTheSecond) {
    play("set znq_enable 1");
    EXPECT_EQ(effects("score 10 0\nnotify"), Lines{});
    EXPECT_EQ(effects("set znq_scoretowin 10\nnotify"),
              (Lines{"console: Ending game", "game: EndGame"}));
}

TEST_F(Cvars, AnOvertimeSettingChangedBetweenTwoGoalsIsUsedForTheSecond) {
    play("set znq_enable 1\nset znq_overtime 1");
    EXPECT_EQ(effects("score 15 14\nnotify"), Lines{});  // lead 1
    EXPECT_EQ(effects("set znq_overtime 0\nnotify"),
              (Lines{"console: Ending game", "game: EndGame"}));
}

TEST_F(Cvars, EachReadLooksTheVariableUpAgain) {
    play("set znq_enable 1");
    const Calls calls1 = calls("spawn");
    EXPECT_EQ(calls("spawn"), calls1);
    // One lookup for the gate, one for the scale.
    EXPECT_EQ(std::count(calls1.begin(), calls1.end(), "CVarManagerWrapper::getCvar"), 2);
}

TEST_F(Cvars, ALoadAfterAnUnloadRegistersAgainAndTheHostKeepsTheValues) {
    play("set znq_scoretowin 7\nset znq_ballgravity 0.5\nunload\nload");
    EXPECT_EQ(world.registrations().size(), 12u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(world.registrations()[i], world.registrations()[i + 6]);
    EXPECT_EQ(world.findCvar("znq_scoretowin")->value, "7");
    EXPECT_EQ(effects("set znq_enable 1\nspawn"), Lines{"game: ball gravity 0.5"});
}
