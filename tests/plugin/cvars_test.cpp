// The console variables as the plugin sees them: their registration,
// the defaults and bounded values it reads, and reads made afresh at every
// event. What the host's console does with a value is tested with the host
// (tests/host/pluginsdk/console_registry_test.cpp).
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "host_fixture.h"

namespace {

using Lines = std::vector<std::string>;
using Cvars = HostFixture;
namespace zanquil = host::zanquil;

}  // namespace

TEST_F(Cvars, AllAreRegisteredInOrderWithTheirArguments) {
    EXPECT_EQ(world.registrations(), zanquil::cvars());
}

TEST_F(Cvars, NeverSetTheyHoldTheirDefaults) {
    ASSERT_FALSE(zanquil::cvars().empty());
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

TEST_F(Cvars, ThePluginReadsAPlusSignAsPartOfTheNumber) {
    play("set znq_enable 1\nset znq_ballgravity +0.5");
    EXPECT_EQ(effects("spawn"), Lines{"game: ball gravity 0.5"});
}

// --- read afresh

namespace {

// A setting changed between two goals: the first leaves play going on, the
// second ends the match by the new value.
struct ChangeBetweenGoals {
    const char* name;
    const char* setup;
    const char* firstGoal;
    const char* change;
};

std::ostream& operator<<(std::ostream& os, const ChangeBetweenGoals& c) {
    return os << c.name;
}

const ChangeBetweenGoals kChangesBetweenGoals[] = {
    {"AScoreToWinChangedBetweenTwoGoalsIsUsedForTheSecond", "set znq_enable 1",
     "score 10 0\nnotify", "set znq_scoretowin 10"},
    {"AnOvertimeSettingChangedBetweenTwoGoalsIsUsedForTheSecond",
     "set znq_enable 1\nset znq_overtime 1", "score 15 14\nnotify",  // lead 1
     "set znq_overtime 0"},
};

class CvarReadAfresh : public HostFixture,
                       public ::testing::WithParamInterface<ChangeBetweenGoals> {};

}  // namespace

TEST_P(CvarReadAfresh, AtTheNextGoal) {
    const ChangeBetweenGoals& c = GetParam();
    play(c.setup);
    EXPECT_EQ(effects(c.firstGoal), Lines{});
    EXPECT_EQ(effects(std::string(c.change) + "\nnotify"),
              (Lines{"console: Ending game", "game: EndGame"}));
}

INSTANTIATE_TEST_SUITE_P(Cvars, CvarReadAfresh, ::testing::ValuesIn(kChangesBetweenGoals),
                         caseName);

TEST_F(Cvars, EachReadLooksTheVariableUpAgain) {
    play("set znq_enable 1");
    const Calls calls1 = calls("spawn");
    EXPECT_EQ(calls("spawn"), calls1);
    // One lookup for the gate, one for the scale.
    EXPECT_EQ(std::count(calls1.begin(), calls1.end(), "CVarManagerWrapper::getCvar"), 2);
}
