/*
 * Plays a scenario against a module in a new world and returns its trace, cut into segments by
 * phase and hook run. Two callbacks, one for trace lines and one for a hook's start and end, share
 * the phase, the hook flag and the run count with the main path. The closing counts are also taken
 * when loading fails.
 */
#include "recording.h"

#include "profile.h"
#include "scenario_runner.h"
#include "world.h"

namespace host::validate {

namespace {

// What the world tells once the host is done with the module.
void finish(Recording& out, const World& world) {
    out.liveWrappersAtEnd = world.liveWrappers();
    out.hooksAtEnd = world.hooks().size();
    out.tablesWithOutputs = world.variableTablesAsked(true);
    out.tablesWithoutOutputs = world.variableTablesAsked(false);
}

}  // namespace

Recording record(const std::filesystem::path& module, const Scenario& scenario,
                 const RecordOptions& options) {
    Recording out;
    World world{zanquil::kMarker};
    world.setTracing(true);
    Segment::Kind phase = Segment::Kind::Load;
    bool inHook = false;  // hooks never nest: a handler fires no event
    int hookRuns = 0;
    bool inGameBefore = true;
    world.setSink([&](const std::string& line) {
        // A phase's segment opens with its first line, so a silent phase leaves none. After a hook
        // the last kind is Hook, so the next line opens the phase again: Host, Hook, Host.
        if (!inHook && (out.segments.empty() || out.segments.back().kind != phase)) {
            out.segments.push_back({});
            out.segments.back().kind = phase;
        }
        out.segments.back().lines.push_back(line);
    });
    world.setHookObserver([&](const HookRun& run) {
        // The count rises only when a run ends, so both calls for one run see the same number; 0
        // is the first run.
        const bool closeGate = options.closedGateRun && *options.closedGateRun == hookRuns;
        if (!run.ended) {
            inHook = true;
            out.segments.push_back({Segment::Kind::Hook, run.event, {}, false, 0});
            if (closeGate) {
                inGameBefore = world.gameState().inGame();
                world.gameState().setInGame(false);
            }
            return;
        }
        out.segments.back().threw = run.threw;
        out.segments.back().liveWrappersAfter = run.liveWrappers;
        if (closeGate) world.gameState().setInGame(inGameBefore);
        ++hookRuns;
        inHook = false;
    });
    if (options.fault) world.injectFault(options.fault->operation, options.fault->nth);

    ScenarioRunner runner(world, module);
    try {
        runner.load();
    } catch (const LoadError& e) {
        out.loadError = e.what();
        finish(out, world);
        return out;
    }
    phase = Segment::Kind::Host;
    try {
        runner.play(scenario, false);
    } catch (const ScenarioError& e) {
        // Kept, not rethrown: the unload below is still recorded after a scenario that failed
        // midway.
        out.scenarioError = e.what();
    }
    phase = Segment::Kind::Unload;
    runner.finish();
    finish(out, world);
    return out;
}

}  // namespace host::validate
