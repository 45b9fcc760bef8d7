// The lead that decides an overtime, a field of the plugin object.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_fixture.h"
#include "module_by_hand.h"

namespace {

using OvertimeGoalDifference = EmptyHostFixture;

}  // namespace

// The lead that decides is the object's field wherever it is used: with it
// set to 3, the announcement says 3 and only a lead of 3 ends a match.
TEST_F(OvertimeGoalDifference, IsReadByTheAnnouncementAndTheReferee) {
    ModuleByHand module(world);
    PluginHandle plugin = module.load();
    fieldsOf(plugin).overtimeGoalDifference = 3;
    for (const char* name : {"znq_enable", "znq_stateinchat", "znq_overtime"})
        world.setCvar(name, "1");
    auto effectsOf = [&](auto&& act) {
        take();
        act();
        return take(false);
    };
    auto goal = [&](int s0, int s1) {
        return effectsOf([&] {
            world.gameState().setScore(0, s0);
            world.gameState().setScore(1, s1);
            world.notifyGoal();
        });
    };
    using Lines = std::vector<std::string>;

    EXPECT_EQ(
        effectsOf([&] { world.startMatch(); }),
        (Lines{"chat: Zanquil Plugin: Goals to win: 15", "chat: Zanquil Plugin: Overtime: enabled",
               "chat: Zanquil Plugin: Goals difference to win in overtime: 3"}));
    EXPECT_EQ(goal(15, 13), Lines{});  // a lead of 2 no longer ends the match
    EXPECT_EQ(goal(16, 13), (Lines{"console: Ending game", "game: EndGame"}));

    world.setCvar("znq_stateinchat", "0");
    effectsOf([&] { world.startMatch(); });
    EXPECT_EQ(goal(15, 15),
              (Lines{"console: Starting overtime", "chat: Zanquil Plugin: Starting overtime"}));
    EXPECT_EQ(goal(17, 15), Lines{});
    EXPECT_EQ(goal(18, 15),
              (Lines{"console: Ending game after overtime", "game: StartNewGame",
                     "game: team 0 score 18", "game: team 1 score 15", "game: EndGame"}));
    module.unload(plugin);
}
