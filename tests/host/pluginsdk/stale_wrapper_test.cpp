// A plugin that keeps a wrapper past its call must not take the host down
// when the game takes the thing away: the wrapper then refers to nothing.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "bakkesmod/wrappers/player.h"
#include "bakkesmod/wrappers/sequences.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"

namespace {

std::uintptr_t mainSequence(host::World& world) {
    return world.gameState().mainSequence().address();
}

}  // namespace

TEST(StaleWrapper, AKeptGoalCallerOutlivesThePlayersLeaving) {
    host::World world{host::zanquil::kMarker};
    std::optional<PlayerControllerWrapper> kept;
    world.hookRegistry().add(
        host::World::kGoalScored,
        host::HookRegistry::CallerCallback(
            [&](PlayerControllerWrapper who, void*, std::string) { kept.emplace(who); }));
    world.notifyGoal();
    ASSERT_TRUE(kept);
    world.gameState().setPlayers(0);
    world.gameState().setPlayers(3);
    kept.reset();  // counted against the world that made it, with no dangling read
    EXPECT_EQ(world.liveWrappers(), 0);
}

TEST(StaleWrapper, AKeptSequenceVariableReadsAsNothingOnceErasedOrTheMapIsGone) {
    for (const bool wholeMap : {false, true}) {
        SCOPED_TRACE(wholeMap ? "map none" : "variable erased");
        host::World world{host::zanquil::kMarker};
        auto table = std::make_unique<std::map<std::string, SequenceVariableWrapper>>(
            SequenceWrapper(mainSequence(world)).GetAllSequenceVariables(false));
        SequenceVariableWrapper kept = table->at("GameInfo_Pirravel");
        table.reset();
        EXPECT_TRUE(kept.IsBool());
        if (wholeMap)
            world.gameState().setMainSequence(false);
        else
            world.gameState().eraseSequenceVariable("GameInfo_Pirravel");
        EXPECT_THROW(kept.IsBool(), std::logic_error);
        EXPECT_THROW(kept.GetBool(), std::logic_error);
    }
}

TEST(StaleWrapper, AKeptMainSequenceRefersToNothingOnceTheMapHasNone) {
    host::World world{host::zanquil::kMarker};
    SequenceWrapper kept(mainSequence(world));
    EXPECT_FALSE(kept.IsNull());
    world.gameState().setMainSequence(false);
    EXPECT_TRUE(kept.IsNull());
    world.gameState().setMainSequence(true);
    EXPECT_TRUE(kept.IsNull());  // a new main sequence is not the old one
}
