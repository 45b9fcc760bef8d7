// The host console's variables as ZanquilPlugin registers them through the
// host's load sequence: the bounds the host holds a value within, the
// number rule it takes a value by, a name never registered, and a name
// registered again keeping its value.
#include <cstddef>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "pluginsdk/number_text.h"
#include "thrown_message.h"

namespace {

using Lines = std::vector<std::string>;
using ConsoleRegistry = HostFixture;
namespace zanquil = host::zanquil;

// The bounds, applied by the host.

struct Bound {
    const char* name;
    const char* given;
    const char* held;
    host::HeldAt at = host::HeldAt::none;  // the bound that held it, if one did
};

std::ostream& operator<<(std::ostream& os, const Bound& b) {
    return os << b.name << " " << b.given << " -> " << b.held;
}

constexpr host::HeldAt kMin = host::HeldAt::minimum;
constexpr host::HeldAt kMax = host::HeldAt::maximum;

class CvarBounds : public HostFixture, public ::testing::WithParamInterface<Bound> {};

}  // namespace

TEST_P(CvarBounds, TheHostHoldsTheValueWithinTheBounds) {
    const Bound& b = GetParam();
    play(std::string("set ") + b.name + " " + b.given);
    ASSERT_NE(world.findCvar(b.name), nullptr);
    EXPECT_EQ(world.findCvar(b.name)->value, b.held);
    const host::Held held =
        host::holdWithinBounds(world.findCvar(b.name)->registration, *host::wholeNumber(b.given));
    EXPECT_EQ(held.at, b.at);
    if (b.at != host::HeldAt::none) {
        EXPECT_EQ(fmt::format("{}", held.value), b.held);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Registration, CvarBounds,
    ::testing::Values(
        Bound{"znq_scoretowin", "20", "20"}, Bound{"znq_scoretowin", "1", "1"},
        Bound{"znq_scoretowin", "50", "50"}, Bound{"znq_scoretowin", "0", "1", kMin},
        Bound{"znq_scoretowin", "-7", "1", kMin}, Bound{"znq_scoretowin", "51", "50", kMax},
        Bound{"znq_scoretowin", "1000", "50", kMax}, Bound{"znq_enable", "1", "1"},
        Bound{"znq_enable", "2", "1", kMax}, Bound{"znq_enable", "-1", "0", kMin},
        Bound{"znq_stateinchat", "5", "1", kMax}, Bound{"znq_overtime", "3", "1", kMax},
        Bound{"znq_overtime_resetongoal", "-2", "0", kMin},
        // Beyond a float's range: the nearest float, then the bounds.
        Bound{"znq_scoretowin", "1e40", "50", kMax}, Bound{"znq_scoretowin", "-1e40", "1", kMin},
        Bound{"znq_enable", "1e-50", "0"},
        // Written back as the shortest text of the float: not always a whole one.
        Bound{"znq_enable", "0.5", "0.5"}, Bound{"znq_scoretowin", "20.0", "20"},
        Bound{"znq_enable", "-0", "-0"}, Bound{"znq_enable", "-1e-50", "-0"},
        // No bounds: the text as given.
        Bound{"znq_ballgravity", "-3", "-3"}, Bound{"znq_ballgravity", "1000", "1000"},
        Bound{"znq_ballgravity", "0", "0"}, Bound{"znq_ballgravity", "0.25", "0.25"},
        // A leading '+' is part of the number, bounded or not.
        Bound{"znq_scoretowin", "+5", "5"}, Bound{"znq_enable", "+1", "1"},
        Bound{"znq_ballgravity", "+2", "+2"}, Bound{"znq_ballgravity", "inf", "inf"}));

TEST_F(ConsoleRegistry, EveryVariableRefusesAValueThatIsNoNumber) {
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

TEST_F(ConsoleRegistry, AnUnregisteredNameCannotBeSet) {
    EXPECT_THROW(world.setCvar("znq_nothing", "1"), host::HostError);
    EXPECT_THROW(play("set znq_nothing 1"), host::ScenarioError);
}

TEST_F(ConsoleRegistry, AnUnregisteredNameNamesTheRegisteredOnesItMayMean) {
    const auto refusal = [&](const std::string& name) {
        return thrownMessage<host::HostError>([&] { world.setCvar(name, "1"); });
    };
    EXPECT_EQ(refusal("znq_scortowin"),
              "console variable znq_scortowin is not registered; did you mean znq_scoretowin?");
    EXPECT_EQ(refusal("znq_overtime_"),
              "console variable znq_overtime_ is not registered; did you mean "
              "znq_overtime_resetongoal?");
    EXPECT_EQ(refusal("znq_nothing"), "console variable znq_nothing is not registered");
}

TEST_F(ConsoleRegistry, ALoadAfterAnUnloadRegistersAgainAndTheHostKeepsTheValues) {
    play("set znq_scoretowin 7\nset znq_ballgravity 0.5\nunload\nload");
    const std::size_t perLoad = host::zanquil::cvars().size();
    EXPECT_EQ(world.registrations().size(), 2 * perLoad);
    for (std::size_t i = 0; i < perLoad; ++i)
        EXPECT_EQ(world.registrations()[i], world.registrations()[i + perLoad]);
    EXPECT_EQ(world.findCvar("znq_scoretowin")->value, "7");
    EXPECT_EQ(effects("set znq_enable 1\nspawn"), Lines{"game: ball gravity 0.5"});
}
