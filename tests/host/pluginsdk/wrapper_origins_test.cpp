// With origins tracked, the host tells of every live wrapper its type and
// the host call that made it; a copy is put down to the call that made its
// original, and the wrappers the host keeps for itself are not told.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bakkesmod/wrappers/actors.h"
#include "bakkesmod/wrappers/console.h"
#include "bakkesmod/wrappers/game.h"
#include "bakkesmod/wrappers/player.h"
#include "bakkesmod/wrappers/sequences.h"
#include "bakkesmod/wrappers/teams.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"

namespace host {

// Each case makes wrappers in a fresh world with tracking on and hands them back type-erased in a
// Kept, so that wrappers of different types can be held together and dropped at once. The expected
// list serves twice: its counts must add up to what liveWrappers gives, and the list itself, order
// included, must equal liveByOrigin. After the drop both must be back to nothing. This equality
// and the printer after it stand in namespace host because gtest finds them by the namespace of
// LiveWrappers.
bool operator==(const LiveWrappers& a, const LiveWrappers& b) {
    return a.type == b.type && a.madeBy == b.madeBy && a.count == b.count;
}

void PrintTo(const LiveWrappers& w, std::ostream* os) {
    *os << w.count << ' ' << w.type << " from " << w.madeBy;
}

}  // namespace host

namespace {

using host::LiveWrappers;
using host::World;
using Kept = std::vector<std::shared_ptr<void>>;

// The shared_ptr<void> remembers how to destroy a T, so dropping it runs the wrapper's real
// destructor. The parameter is gone once keep returns, which leaves the stored wrapper as the one
// that counts.
template <typename T>
std::shared_ptr<void> keep(T wrapper) {
    return std::make_shared<T>(std::move(wrapper));
}

ServerWrapper server(World& w) {
    return GameWrapper(w.gameAddress()).GetGameEventAsServer();
}

struct OriginCase {
    const char* what;
    std::function<Kept(World&)> make;
    std::vector<LiveWrappers> live;
};

const OriginCase kCases[] = {
    {"the server",
     [](World& w) { return Kept{keep(server(w))}; },
     {{"ServerWrapper", "GameWrapper::GetGameEventAsServer", 1}}},
    {"the ball, from a server let go",
     [](World& w) { return Kept{keep(server(w).GetBall())}; },
     {{"BallWrapper", "ServerWrapper::GetBall", 1}}},
    {"the team list and a team",
     [](World& w) {
         ArrayWrapper<TeamWrapper> teams = server(w).GetTeams();
         TeamWrapper team = teams.Get(1);
         // The team is kept first yet expected second: the entries follow the order of making, not
         // of keeping.
         return Kept{keep(team), keep(teams)};
     },
     {{"ArrayWrapper<TeamWrapper>", "ServerWrapper::GetTeams", 1},
      {"TeamWrapper", "ArrayWrapper::Get", 1}}},
    {"a console variable",
     [](World& w) { return Kept{keep(CVarManagerWrapper(w.consoleAddress()).getCvar("x"))}; },
     {{"CVarWrapper", "CVarManagerWrapper::getCvar", 1}}},
    {"the main sequence and its table, not the table the host keeps",
     [](World& w) {
         SequenceWrapper sequence = GameWrapper(w.gameAddress()).GetMainSequence();
         // A fresh world's main sequence holds one variable, so the copied table adds one
         // SequenceVariableWrapper; telling the host's own table too would make it 2.
         return Kept{keep(sequence), keep(sequence.GetAllSequenceVariables(false))};
     },
     {{"SequenceWrapper", "GameWrapper::GetMainSequence", 1},
      {"SequenceVariableWrapper", "SequenceWrapper::GetAllSequenceVariables", 1}}},
    {"copies, and one assigned over a ball",
     [](World& w) {
         ServerWrapper first = server(w);
         ActorWrapper assigned = first.GetBall();
         (void)GameWrapper(w.gameAddress()).IsInGame();  // a later call claims no copy
         // Type and origin come over with the value: the variable is still declared an
         // ActorWrapper, but it is told as the third ServerWrapper and the ball is no longer told.
         assigned = first;
         return Kept{keep(first), keep(ServerWrapper(first)), keep(assigned)};
     },
     {{"ServerWrapper", "GameWrapper::GetGameEventAsServer", 3}}},
    {"a hook's caller, kept after a call",
     [](World& w) {
         auto kept = std::make_shared<std::vector<PlayerControllerWrapper>>();
         w.hookRegistry().add(World::kGoalScored,
                              host::HookRegistry::CallerCallback(
                                  [&w, kept](PlayerControllerWrapper who, void*, std::string) {
                                      (void)GameWrapper(w.gameAddress()).IsInGame();
                                      kept->push_back(who);
                                  }));
         (void)GameWrapper(w.gameAddress()).IsInOnlineGame();  // the call before the event
         // The caller is made for the hook by the host, so neither the call before the event nor
         // the one inside the handler may be named as its origin.
         w.notifyGoal();
         // The callback shares the vector; once it is dropped, the returned Kept is the last owner
         // and clearing it frees the wrapper.
         w.clearHooks();
         return Kept{kept};
     },
     {{"PlayerControllerWrapper", "the host", 1}}},
};

TEST(WrapperOrigins, EachLiveWrapperIsToldByTypeAndTheCallThatMadeIt) {
    for (const OriginCase& c : kCases) {
        SCOPED_TRACE(c.what);
        World world{host::zanquil::kMarker};
        // Tracking has to be asked for, as the untracked test shows, so it goes on before the case
        // makes its first wrapper.
        world.wrapperCounts().trackOrigins(true);
        Kept kept = c.make(world);
        int count = 0;
        for (const LiveWrappers& w : c.live) count += w.count;
        EXPECT_EQ(world.liveWrappers(), count);
        EXPECT_EQ(world.wrapperCounts().liveByOrigin(), c.live);
        kept.clear();
        EXPECT_EQ(world.liveWrappers(), 0);
        EXPECT_TRUE(world.wrapperCounts().liveByOrigin().empty());
    }
}

TEST(WrapperOrigins, UntrackedTheyAreCountedOnly) {
    World world{host::zanquil::kMarker};
    const ServerWrapper kept = server(world);
    EXPECT_EQ(world.liveWrappers(), 1);
    EXPECT_TRUE(world.wrapperCounts().liveByOrigin().empty());
}

}  // namespace
