// The lifecycle stress check: many load-play-unload cycles in one process.
#include <optional>
#include <random>
#include <string>

#include <fmt/format.h>

#include "loader/dynamic_library.h"
#include "pluginsdk/transcript.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"
#include "scenario/scenario_runner.h"
#include "validate/checks/check_functions.h"
#include "validate/checks/memory_use.h"
#include "validate/checks/recording.h"
#include "validate/checks/zanquil/short_match.h"

namespace host::validate {

namespace {

// One cycle in a fresh world; the first broken promise, if any.
std::optional<Failure> cycle(const Options& options, const Scenario& match, long& events) {
    World world{zanquil::kMarker};
    std::optional<Failure> broken;
    world.setHookObserver([&](const HookRun& run) {
        if (!run.ended) return;
        ++events;
        if (run.liveWrappers != 0 && !broken)
            broken = Failure{Promise::noWrapperWhenHandlerReturns,
                             wrappersAliveInCycleText(run.liveWrappers, run.event)};
    });
    ScenarioRunner runner(world, options.module);
    runner.load();
    runner.play(match, false);
    runner.finish();
    if (!broken && world.liveWrappers() != 0)
        broken =
            Failure{Promise::noWrapperAfterUnload, wrappersAfterUnloadText(world.liveWrappers())};
    return broken;
}

// What opening and closing the module keeps each time, calling nothing in
// it: its run-time's, not the plugin's. A Windows module with the C++
// run-time built in keeps its exception pool (some 70 KiB) every time.
std::size_t openingKeeps(const Options& options) {
    constexpr int kOpens = 8;
    { DynamicLibrary warmUp(options.module); }
    const MemoryUse before = memoryInUse();
    for (int i = 0; i < kOpens; ++i) DynamicLibrary library(options.module);
    const MemoryUse after = memoryInUse();
    return after.bytes > before.bytes ? (after.bytes - before.bytes) / kOpens : 0;
}

}  // namespace

CheckResult checkCycles(const Options& options) {
    if (options.cycles < 1) return fail("asked for no cycle");
    std::mt19937 random(options.seed);
    // The early mark comes after a warm-up, once the allocator has settled.
    const int early = std::max(1, options.cycles / 4);
    MemoryUse atEarly{};
    long events = 0;
    for (int i = 1; i <= options.cycles; ++i) {
        const Scenario match = zanquil::shortMatch(random);
        if (auto broken = cycle(options, match, events)) {
            Reproduction reproduction = wrapperLeakReproduction(options.module, match, *broken);
            reproduction.played = fmt::format("the match of cycle {} (seed {})", i, options.seed);
            return fail(fmt::format("cycle {} (seed {}): {}", i, options.seed, broken->text),
                        std::move(reproduction));
        }
        if (i == early) atEarly = memoryInUse();
    }
    const MemoryUse atEnd = memoryInUse();
    std::string detail = fmt::format(
        "{} cycles (seed {}), {} hook runs, live wrappers 0 after each; {} {} KiB after cycle {}, "
        "{} KiB after cycle {}",
        options.cycles, options.seed, events, atEnd.measure, atEarly.bytes / 1024, early,
        atEnd.bytes / 1024, options.cycles);
    if (options.cycles - early < 3) return pass(detail + " (too few cycles to judge growth)");
    const std::size_t perOpen = openingKeeps(options);
    const auto judged = static_cast<std::size_t>(options.cycles - early);
    // What the run-time keeps is said with its figures, so that a growth
    // it explains does not read as the plugin's.
    if (perOpen >= 1024)
        detail += fmt::format(
            "; opening the module alone keeps {} KiB a load, measured and not counted ({} KiB "
            "over the {} cycles after cycle {})",
            perOpen / 1024, perOpen * judged / 1024, judged, early);
    const std::size_t allowed = atEnd.tolerance + perOpen * judged;
    if (atEnd.bytes > atEarly.bytes + allowed)
        return fail(detail + fmt::format(": grew more than {} KiB{}", atEnd.tolerance / 1024,
                                         perOpen >= 1024 ? " beyond that" : ""));
    const std::size_t grew = atEnd.bytes > atEarly.bytes ? atEnd.bytes - atEarly.bytes : 0;
    const std::string beyond = perOpen >= 1024 ? fmt::format(" ({} KiB beyond what is not counted)",
                                                             atEnd.tolerance / 1024)
                                               : "";
    return pass(detail + fmt::format("; grew {} KiB, and would fail past {} KiB{}", grew / 1024,
                                     allowed / 1024, beyond));
}

}  // namespace host::validate
