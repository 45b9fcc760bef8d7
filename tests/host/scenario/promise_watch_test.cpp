// The promises play shows a module break, watched on a world whose hooks
// stand in for a module's handlers: each broken promise is one host line
// and counts; what the contract allows writes nothing.
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bakkesmod/wrappers/actors.h"
#include "bakkesmod/wrappers/game.h"
#include "bakkesmod/wrappers/sequences.h"
#include "pluginsdk/host_error.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"
#include "scenario/promise_lines.h"

namespace {

using host::World;
using Lines = std::vector<std::string>;

// A handler is hooked to the ball's spawning, a PromiseWatch is set on the world, and spawnBall
// runs the handler. What the watch makes of it shows in three places: the host lines it writes,
// its broken count, and the questions it puts to the swallow rule. That rule is the callback given
// to the watch; its answer decides whether a fault the handler caught is a broken promise. The
// last test does without the table and follows kept wrappers past the unload.
constexpr const char* kEvent = World::kBallSpawned;
const std::string kInHook = std::string(" in hook \"") + kEvent + "\"";

// What the swallow rule was asked, and what it answers.
struct Asked {
    std::vector<std::string> calls;
    // Index in calls of the call whose fault was swallowed: with IsInGame first and the faulted
    // IsInOnlineGame second, it is 1.
    std::size_t position;
};

struct WatchCase {
    const char* what;
    const char* fault;  // the host operation made to throw, if any
    // The answer the case's swallow rule gives whenever it is asked.
    bool maySwallow;
    // The handler, with a place for what it keeps.
    std::function<void(World&, std::vector<ServerWrapper>& kept)> handler;
    Lines lines;  // the host lines the watch writes
    // Empty where no injected fault was swallowed: a fault that reaches the host raises no
    // question.
    std::vector<Asked> asked;
};

bool inGame(World& w) {
    return GameWrapper(w.gameAddress()).IsInGame();
}

bool online(World& w) {
    return GameWrapper(w.gameAddress()).IsInOnlineGame();
}

// A call whose exception the handler keeps to itself.
void swallowing(World& w, bool (*call)(World&)) {
    // Catching everything makes the handler return as if nothing had happened, so the host sees no
    // exception from this call.
    try {
        call(w);
    } catch (...) {
    }
}

const std::string kSwallowedInGame =
    "host: the injected fault in GameWrapper::IsInGame was swallowed" + kInHook +
    ", but the contract lets it reach the host";

const WatchCase kCases[] = {
    {"a handler that keeps the server",
     nullptr,
     false,
     [](World& w, std::vector<ServerWrapper>& kept) {
         // The vector belongs to the test and outlives the handler, so the wrapper is still alive
         // when the hook returns.
         kept.push_back(GameWrapper(w.gameAddress()).GetGameEventAsServer());
     },
     {"host: 1 wrappers alive when hook \"" + std::string(kEvent) +
      "\" returned: 1 ServerWrapper from GameWrapper::GetGameEventAsServer"},
     {}},
    {"a table asked for with outputs",
     nullptr,
     false,
     [](World& w, auto&) {
         (void)GameWrapper(w.gameAddress()).GetMainSequence().GetAllSequenceVariables(true);
     },
     {"host: variable table asked for with outputs, GetAllSequenceVariables(true)," + kInHook},
     {}},
    {"a fault swallowed where it must reach the host",
     "GameWrapper::IsInGame",
     false,
     [](World& w, auto&) { swallowing(w, inGame); },
     {kSwallowedInGame},
     {{{"GameWrapper::IsInGame"}, 0}}},
    {"a fault swallowed where the contract lets it be",
     "GameWrapper::IsInOnlineGame",
     true,
     [](World& w, auto&) {
         // This call succeeds and only fills the first place, so that the swallowed fault is asked
         // about at position 1 and not 0.
         inGame(w);
         swallowing(w, online);
     },
     {},
     {{{"GameWrapper::IsInGame", "GameWrapper::IsInOnlineGame"}, 1}}},
    {"a fault that reaches the host",
     "GameWrapper::IsInGame",
     false,
     [](World& w, auto&) { inGame(w); },
     {},
     {}},
    {"a fault swallowed, then another that reaches the host",
     "GameWrapper::IsInGame",
     false,
     [](World& w, auto&) {
         // Letting a later fault out does not make up for this one: the line is still written, and
         // the rule is asked once.
         swallowing(w, inGame);
         inGame(w);
     },
     {kSwallowedInGame},
     {{{"GameWrapper::IsInGame"}, 0}}},
    {"a host call from a thread the handler starts",
     nullptr,
     false,
     [](World& w, auto&) {
         bool refused = false;
         // The exception is caught inside the thread because one that left its function would end
         // the whole process. The join comes before refused is read, so the two threads never
         // touch it at once.
         std::thread([&] {
             try {
                 inGame(w);
             } catch (const host::HostError&) {
                 // The refusal is caught here as well, but it is no injected fault, so the case
                 // expects no question to the swallow rule.
                 refused = true;
             }
         }).join();
         EXPECT_TRUE(refused);
         // The handler's own thread is still the one the host answers.
         EXPECT_TRUE(inGame(w));
     },
     {"host: GameWrapper::IsInGame was called on a thread of the module's own, not the thread "
      "that called hook \"" +
      std::string(kEvent) + "\""},
     {}},
    {"a handler that keeps its promises",
     nullptr,
     false,
     [](World& w, auto&) {
         // Neither call leaves a wrapper behind: the server in the next statement is a temporary,
         // gone before the hook returns.
         inGame(w);
         (void)GameWrapper(w.gameAddress()).GetGameEventAsServer().IsNull();
     },
     {},
     {}},
};

TEST(PromiseWatch, EachBrokenPromiseIsOneLineAndCounts) {
    for (const WatchCase& c : kCases) {
        SCOPED_TRACE(c.what);
        World world{host::zanquil::kMarker};
        // Declared after the world and so destroyed before it: the wrappers a handler kept go
        // while their world still stands.
        std::vector<ServerWrapper> kept;
        Lines written;
        world.setSink([&](const std::string& line) {
            // A fault that reaches the host makes it write an exception line of its own. That line
            // is not the watch's and would upset the comparison.
            if (line.starts_with("host: ") && !line.starts_with("host: exception in hook"))
                written.push_back(line);
        });
        std::vector<Asked> asked;
        host::PromiseWatch watch(
            world,
            [&](std::string_view event, std::span<const std::string> calls, std::size_t position) {
                EXPECT_EQ(event, kEvent);
                // The span is only a view, so the names are copied to be compared after the event.
                asked.push_back({{calls.begin(), calls.end()}, position});
                return c.maySwallow;
            });
        world.hookRegistry().add(
            kEvent, host::HookRegistry::PostCallback([&](std::string) { c.handler(world, kept); }));
        // Armed last, just before the event; with 1 the operation's first call throws.
        if (c.fault) world.injectFault(c.fault, 1);
        world.spawnBall();
        EXPECT_EQ(written, c.lines);
        EXPECT_EQ(watch.broken(), static_cast<int>(c.lines.size()));
        // An assertion and not an expectation, because the loop indexes both lists by the length
        // of one.
        ASSERT_EQ(asked.size(), c.asked.size());
        for (std::size_t i = 0; i < asked.size(); ++i) {
            EXPECT_EQ(asked[i].calls, c.asked[i].calls);
            EXPECT_EQ(asked[i].position, c.asked[i].position);
        }
        // The hook refers to kept, which dies before the world does, so it is taken off while both
        // still exist.
        world.clearHooks();
    }
}

TEST(PromiseWatch, AWrapperKeptPastTheUnloadIsToldWithItsOrigin) {
    World world{host::zanquil::kMarker};
    Lines written;
    world.setSink([&](const std::string& line) { written.push_back(line); });
    host::PromiseWatch watch(world, [](auto, auto, auto) { return false; });
    std::vector<BallWrapper> balls;
    world.hookRegistry().add(
        kEvent, host::HookRegistry::PostCallback([&](std::string) {
            balls.push_back(GameWrapper(world.gameAddress()).GetGameEventAsServer().GetBall());
        }));
    world.spawnBall();
    world.spawnBall();
    // Taking the hooks off stands in for the module's unload; the balls live on in the test's
    // vector.
    world.clearHooks();
    // Drops the lines the two hook runs wrote, so that only the one from afterUnload is compared.
    written.clear();
    watch.afterUnload();
    EXPECT_EQ(written, Lines{"host: 2 wrappers alive after unload: 2 BallWrapper from "
                             "ServerWrapper::GetBall"});
    // The first run leaves 1 ball alive, the second 2, and the unload still finds 2: three broken
    // promises.
    EXPECT_EQ(watch.broken(), 3);  // and once after each hook run
    // With the balls gone, a second look after the unload must find nothing to tell.
    balls.clear();
    written.clear();
    watch.afterUnload();
    EXPECT_EQ(written, Lines{});
}

}  // namespace
