// The plugin base class the module defines for the host: copies share both
// host handles, moves hand both over and leave the source empty, and the
// destructor lets go of gameWrapper before cvarManager.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "loader/plugin_loader.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"

namespace {

using BakkesMod::Plugin::BakkesModPlugin;

// Handles whose last release is written down, so the order shows.
class Handles : public ::testing::Test {
protected:
    // Gives out a pointer to the wrapper inside an Owner. The Owner lives until the last copy of
    // that pointer goes, and its destructor then notes the name.
    template <typename Wrapper>
    std::shared_ptr<Wrapper> handle(std::uintptr_t address, const char* name) {
        struct Owner {
            Owner(std::uintptr_t a, std::vector<std::string>& l, const char* n)
                : wrapper(a), log(l), name(n) {}
            ~Owner() { log.push_back(name); }
            Wrapper wrapper;
            // Refers to the fixture's list, so a plugin has to be gone before the fixture is; the
            // tests keep theirs as locals.
            std::vector<std::string>& log;
            const char* name;
        };
        auto owner = std::make_shared<Owner>(address, released, name);
        // The aliasing constructor: the pointer leads to the wrapper, the count belongs to the
        // Owner. The local owner goes on return, which leaves a count of 1.
        return std::shared_ptr<Wrapper>(owner, &owner->wrapper);
    }

    BakkesModPlugin filled() {
        BakkesModPlugin plugin;
        host::giveHostHandles(plugin,
                              handle<CVarManagerWrapper>(world.consoleAddress(), "cvarManager"),
                              handle<GameWrapper>(world.gameAddress(), "gameWrapper"));
        return plugin;
    }

    host::World world{host::zanquil::kMarker};
    std::vector<std::string> released;
};

}  // namespace

TEST_F(Handles, ADefaultObjectHoldsNeither) {
    const BakkesModPlugin plugin;
    EXPECT_EQ(plugin.cvarManager, nullptr);
    EXPECT_EQ(plugin.gameWrapper, nullptr);
}

TEST_F(Handles, CopyConstructionAndAssignmentShareBoth) {
    const BakkesModPlugin source = filled();
    const BakkesModPlugin copy(source);
    BakkesModPlugin assigned;
    assigned = source;
    // The list needs one element type to be deduced; assigned is not const, hence the cast.
    for (const BakkesModPlugin* p : {&copy, static_cast<const BakkesModPlugin*>(&assigned)}) {
        EXPECT_EQ(p->cvarManager, source.cvarManager);
        EXPECT_EQ(p->gameWrapper, source.gameWrapper);
    }
    // Source, copy and assigned make three; a handle duplicated instead of shared would not be
    // counted.
    EXPECT_EQ(source.cvarManager.use_count(), 3);
    EXPECT_EQ(source.gameWrapper.use_count(), 3);
}

TEST_F(Handles, MoveConstructionAndAssignmentHandBothOver) {
    BakkesModPlugin source = filled();
    // Taken before the move, as the source no longer has the pointers afterwards.
    const auto console = source.cvarManager.get();
    const auto game = source.gameWrapper.get();

    BakkesModPlugin moved(std::move(source));
    EXPECT_EQ(source.cvarManager, nullptr);
    EXPECT_EQ(source.gameWrapper, nullptr);
    EXPECT_EQ(moved.cvarManager.get(), console);
    EXPECT_EQ(moved.gameWrapper.get(), game);

    BakkesModPlugin assigned;
    assigned = std::move(moved);
    EXPECT_EQ(moved.cvarManager, nullptr);
    EXPECT_EQ(moved.gameWrapper, nullptr);
    EXPECT_EQ(assigned.cvarManager.get(), console);
    EXPECT_EQ(assigned.gameWrapper.get(), game);
    // Still one owner after two moves, so no copy was left behind on the way.
    EXPECT_EQ(assigned.cvarManager.use_count(), 1);
    // A move that dropped a handle would have put its name here.
    EXPECT_TRUE(released.empty());
}

TEST_F(Handles, DestructionReleasesGameWrapperThenCvarManager) {
    { const BakkesModPlugin plugin = filled(); }
    // The inner braces end the plugin's life before the list is read, and names stand in order of
    // release.
    EXPECT_EQ(released, (std::vector<std::string>{"gameWrapper", "cvarManager"}));
}
