// The game state takes only what the game can hold: anything else is a
// HostError that leaves the state as it was.
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "pluginsdk/world.h"
#include "profile/profile.h"

namespace {

// The highest score an int holds; one more goal on top of it would overflow.
constexpr int kMost = std::numeric_limits<int>::max();

struct Refused {
    const char* what;
    std::function<void(host::GameState&)> act;
};

// Each action must throw by itself, the two that merely read included. The last row relies on the
// test having already set side 1 to kMost: on a lower score addGoal(1) would have no reason to be
// refused.
const Refused kRefused[] = {
    {"teams -1", [](host::GameState& g) { g.setTeamCount(-1); }},
    {"teams 3", [](host::GameState& g) { g.setTeamCount(3); }},
    {"score of side -1", [](host::GameState& g) { g.setScore(-1, 4); }},
    {"score of side 2", [](host::GameState& g) { g.setScore(2, 4); }},
    {"reading side 2", [](host::GameState& g) { g.score(2); }},
    {"goal of side 2", [](host::GameState& g) { g.addGoal(2); }},
    {"team of side 2", [](host::GameState& g) { g.team(2); }},
    {"players -1", [](host::GameState& g) { g.setPlayers(-1); }},
    {"goal past the most a score holds", [](host::GameState& g) { g.addGoal(1); }},
};

}  // namespace

TEST(GameState, RefusesWhatTheGameCannotHoldAndKeepsWhatItHad) {
    for (const Refused& r : kRefused) {
        SCOPED_TRACE(r.what);
        // A new world for each row keeps one row's effects out of the next.
        host::World world{host::zanquil::kMarker};
        host::GameState& game = world.gameState();
        game.setScore(0, 3);
        game.setScore(1, kMost);
        EXPECT_THROW(r.act(game), host::HostError);
        EXPECT_EQ(game.teamCount(), 2);
        EXPECT_EQ(game.score(0), 3);
        // The two sides hold different scores, so a write that landed on the wrong side would
        // show. The two teams and one controller are what a new world starts with.
        EXPECT_EQ(game.score(1), kMost);
        EXPECT_EQ(game.controllers().size(), 1u);
    }
}

TEST(GameState, TakesEveryCountAndScoreTheGameCanHold) {
    host::World world{host::zanquil::kMarker};
    host::GameState& game = world.gameState();
    for (const int count : {0, 1, 2}) {
        game.setTeamCount(count);
        EXPECT_EQ(game.teamCount(), count);
    }
    // Unlike the counts, a score may be negative, down to the lowest int. The loop above ends on
    // 2, so both teams are there again.
    for (const int score : {std::numeric_limits<int>::min(), 0, kMost}) {
        game.setScore(1, score);
        EXPECT_EQ(game.score(1), score);
    }
    game.setPlayers(0);
    EXPECT_TRUE(game.controllers().empty());
}
