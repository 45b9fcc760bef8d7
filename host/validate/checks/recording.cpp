#include "checks/recording.h"

#include <fmt/format.h>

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
    int command = -1;
    bool inGameBefore = true;
    world.setSink([&](const std::string& line) {
        if (!inHook && (out.segments.empty() || out.segments.back().kind != phase ||
                        out.segments.back().command != command)) {
            out.segments.push_back({});
            out.segments.back().kind = phase;
            out.segments.back().command = command;
        }
        out.segments.back().lines.push_back(line);
    });
    world.setHookObserver([&](const HookRun& run) {
        const bool closeGate = options.closedGateRun && *options.closedGateRun == hookRuns;
        if (!run.ended) {
            inHook = true;
            out.segments.push_back({Segment::Kind::Hook, run.event, {}, false, 0, command});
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
        for (const Command& c : scenario.commands) {
            ++command;
            runner.run(scenario, c, false);
        }
    } catch (const ScenarioError& e) {
        out.scenarioError = e.what();
    }
    command = static_cast<int>(scenario.commands.size());
    phase = Segment::Kind::Unload;
    runner.finish();
    finish(out, world);
    return out;
}

std::optional<Failure> wrapperLeak(const Recording& r) {
    int hookRun = 0;  // counted from 1, as a person counts them
    for (const Segment& s : r.segments) {
        if (s.kind != Segment::Kind::Hook) continue;
        ++hookRun;
        if (s.liveWrappersAfter != 0)
            return Failure{Promise::noWrapperWhenHandlerReturns,
                           fmt::format("{} wrappers still alive when hook run {} (\"{}\") returned",
                                       s.liveWrappersAfter, hookRun, s.event)};
    }
    if (r.liveWrappersAtEnd != 0)
        return Failure{Promise::noWrapperAfterUnload,
                       fmt::format("{} wrappers alive after unload", r.liveWrappersAtEnd)};
    return std::nullopt;
}

std::string playProblem(const Recording& r) {
    if (!r.loadError.empty()) return "the module did not load: " + r.loadError;
    if (!r.scenarioError.empty()) return "a command failed: " + r.scenarioError;
    return {};
}

Reproduction wrapperLeakReproduction(const std::filesystem::path& module, const Scenario& scenario,
                                     const Failure& leak) {
    constexpr const char* kExpected = "no wrapper alive when a handler returns or after the unload";
    return {"scenario " + scenario.name,
            scenario.commands,
            std::nullopt,
            kExpected,
            leak.text,
            [module, name = scenario.name, kind = leak.kind](
                const std::vector<Command>& commands,
                const std::optional<PlacedFault>&) -> std::optional<Reproduction::Shown> {
                const Recording again = record(module, {name, commands});
                if (!playProblem(again).empty()) return std::nullopt;
                const std::optional<Failure> leak = wrapperLeak(again);
                if (!leak || leak->kind != kind) return std::nullopt;
                return Reproduction::Shown{kExpected, leak->text};
            }};
}

}  // namespace host::validate
