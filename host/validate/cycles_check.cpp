// The lifecycle stress check: many load-play-unload cycles in one process.
#include <random>
#include <string>

#include <fmt/format.h>

#include "check.h"
#include "memory_use.h"
#include "recording.h"
#include "scenario_runner.h"
#include "short_match.h"
#include "world.h"

namespace host::validate {

namespace {

// One cycle in a fresh world; a broken promise, or empty.
std::string cycle(const Options& options, const Scenario& match, long& events) {
    World world;
    std::string broken;
    // Only runs that have ended are counted and checked. The first broken promise is kept, so a
    // later hook cannot hide where the leak began.
    world.setHookObserver([&](const HookRun& run) {
        if (!run.ended) return;
        ++events;
        if (run.liveWrappers != 0 && broken.empty())
            broken = fmt::format("{} wrappers alive after \"{}\"", run.liveWrappers, run.event);
    });
    ScenarioRunner runner(world, options.module);
    runner.load();
    runner.play(match, false);
    runner.finish();
    // A leak seen after a hook takes precedence, since it names the event; this check catches
    // wrappers that outlive the unload.
    if (broken.empty() && world.liveWrappers() != 0)
        broken = fmt::format("{} wrappers alive after unload", world.liveWrappers());
    return broken;
}

}  // namespace

CheckResult checkCycles(const Options& options) {
    if (options.cycles < 1) return fail("asked for no cycle");
    // One generator feeds all cycles, so the match of cycle i depends on the draws before it:
    // repeating it takes the seed and the cycle number, and both failure texts give them.
    std::mt19937 random(options.seed);
    // The early mark comes after a warm-up, once the allocator has settled.
    const int early = std::max(1, options.cycles / 4);
    MemoryUse atEarly{};
    long events = 0;
    for (int i = 1; i <= options.cycles; ++i) {
        const Scenario match = zanquil::shortMatch(random);
        if (auto broken = cycle(options, match, events); !broken.empty()) {
            Reproduction reproduction = wrapperLeakReproduction(options.module, match, broken);
            reproduction.played = fmt::format("the match of cycle {} (seed {})", i, options.seed);
            return fail(fmt::format("cycle {} (seed {}): {}", i, options.seed, broken),
                        std::move(reproduction));
        }
        // Always reached when no cycle fails, as early lies between 1 and cycles: 20 cycles give
        // 5, and 3 give max(1, 0) = 1.
        if (i == early) atEarly = memoryInUse();
    }
    const MemoryUse atEnd = memoryInUse();
    const std::string detail = fmt::format(
        "{} cycles (seed {}), {} hook runs, live wrappers 0 after each; {} {} KiB after cycle {}, "
        "{} KiB after cycle {}",
        options.cycles, options.seed, events, atEnd.measure, atEarly.bytes / 1024, early,
        atEnd.bytes / 1024, options.cycles);
    // Four cycles are the fewest judged: early is 1, leaving 3 after it. With 3 cycles only 2 are
    // left.
    if (options.cycles - early < 3) return pass(detail + " (too few cycles to judge growth)");
    // Growth of exactly the tolerance still passes, and so does memory that shrank.
    if (atEnd.bytes > atEarly.bytes + atEnd.tolerance)
        return fail(detail + fmt::format(": grew more than {} KiB", atEnd.tolerance / 1024));
    return pass(detail);
}

}  // namespace host::validate
