/*
 * Plays a scenario against a module in a fresh world and files what the world writes under the
 * load, the command, the hook run or the unload it came from. The recorder hooks itself into the
 * world before the load, and record() calls enter() ahead of each later stage, because the world's
 * callbacks place a line by the phase and command set at that moment. The leak and problem
 * functions only read a finished recording, and the reproduction makes a new one from whatever
 * commands it is handed.
 */
#include "validate/checks/recording.h"

#include "pluginsdk/transcript.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"
#include "scenario/scenario_runner.h"

namespace host::validate {

namespace {

// Cuts what a world writes into the recording's segments as the host
// plays: the phase and command under way say where a line belongs.
class Recorder {
public:
    // The callbacks capture `this` and the options are held by reference, so the recorder must
    // stay where it was built, and both must last for as long as the world can still write.
    Recorder(Recording& out, World& world, const RecordOptions& options)
        : out_(out), world_(world), options_(options) {
        world_.setTracing(true);
        world_.setSink([this](const std::string& line) { written(line); });
        world_.setHookObserver([this](const HookRun& run) { hookRun(run); });
        if (options_.fault) world_.injectFault(options_.fault->operation, options_.fault->nth);
    }

    void enter(Segment::Kind phase, int command) {
        phase_ = phase;
        command_ = command;
    }

    // What the world tells once the host is done with the module.
    void finish() {
        out_.liveWrappersAtEnd = world_.liveWrappers();
        out_.hooksAtEnd = world_.hooks().size();
        out_.tablesWithOutputs = world_.variableTablesAsked(true);
        out_.tablesWithoutOutputs = world_.variableTablesAsked(false);
    }

private:
    void written(const std::string& line) {
        // A segment opens only when a line arrives, so a silent command leaves none. After a hook
        // run the last segment is of kind hook, which phase_ is never set to, so the next host
        // line opens a new one: if command 2 writes, fires an event and writes again, the result
        // is host 2, hook 2, host 2.
        if (!inHook_ && (out_.segments.empty() || out_.segments.back().kind != phase_ ||
                         out_.segments.back().command != command_)) {
            out_.segments.push_back({});
            out_.segments.back().kind = phase_;
            out_.segments.back().command = command_;
        }
        out_.segments.back().lines.push_back(line);
    }

    void hookRun(const HookRun& run) {
        // The index moves on only when a run ends, so the start and the end of one run get the
        // same answer here and a gate closed at the start is put back at the end.
        const bool closeGate = options_.closedGateRun && *options_.closedGateRun == hookRuns_;
        if (!run.ended) {
            inHook_ = true;
            // Pushed even if the handler writes nothing, since wrapperLeak numbers the runs by
            // counting these segments.
            out_.segments.push_back(
                {.kind = Segment::Kind::hook, .event = run.event, .command = command_});
            if (closeGate) {
                inGameBefore_ = world_.gameState().inGame();
                world_.gameState().setInGame(false);
            }
            return;
        }
        // The last segment is still this run's own, because written() opens none while inHook_ is
        // set.
        out_.segments.back().threw = run.threw;
        out_.segments.back().liveWrappersAfter = run.liveWrappers;
        if (closeGate) world_.gameState().setInGame(inGameBefore_);
        ++hookRuns_;
        inHook_ = false;
    }

    Recording& out_;
    World& world_;
    const RecordOptions& options_;
    Segment::Kind phase_ = Segment::Kind::load;
    int command_ = -1;
    bool inHook_ = false;  // hooks never nest: a handler fires no event
    int hookRuns_ = 0;
    bool inGameBefore_ = true;
};

// The scenario's commands, each in its segment, until one fails.
void playCommands(ScenarioRunner& runner, const Scenario& scenario, Recorder& recorder,
                  Recording& out) {
    int command = -1;
    try {
        for (const Command& c : scenario.commands) {
            recorder.enter(Segment::Kind::host, ++command);
            runner.run(scenario, c, false);
        }
    } catch (const ScenarioError& e) {
        // Only a ScenarioError ends the play quietly; the commands after the failing one are
        // skipped, but record() still goes on to the unload.
        out.scenarioError = e.what();
    }
}

}  // namespace

Recording record(const std::filesystem::path& module, const Scenario& scenario,
                 const RecordOptions& options) {
    Recording out;
    World world{zanquil::kMarker};
    Recorder recorder(out, world, options);
    ScenarioRunner runner(world, module);
    try {
        // The recorder's initial phase and command, load and -1, cover this call, so no enter()
        // comes before it.
        runner.load();
    } catch (const LoadError& e) {
        out.loadError = e.what();
        recorder.finish();
        return out;
    }
    recorder.enter(Segment::Kind::host, -1);
    playCommands(runner, scenario, recorder, out);
    recorder.enter(Segment::Kind::unload, static_cast<int>(scenario.commands.size()));
    // The runner finishes before the recorder reads its totals, so that they show what is left
    // after the unload.
    runner.finish();
    recorder.finish();
    return out;
}

// Reports the first leak in play order, and looks at the end total only if every handler run came
// out at zero.
std::optional<Failure> wrapperLeak(const Recording& r) {
    int hookRun = 0;  // counted from 1, as a person counts them
    for (const Segment& s : r.segments) {
        if (s.kind != Segment::Kind::hook) continue;
        ++hookRun;
        if (s.liveWrappersAfter != 0)
            return Failure{Promise::noWrapperWhenHandlerReturns,
                           wrappersAliveInRunText(s.liveWrappersAfter, hookRun, s.event)};
    }
    if (r.liveWrappersAtEnd != 0)
        return Failure{Promise::noWrapperAfterUnload, wrappersAfterUnloadText(r.liveWrappersAtEnd)};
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
    // The closure holds copies of the module path, name and leak kind, so it can outlive the
    // arguments. A replay counts only if it plays through and breaks the same promise; its text
    // may differ, as when run 3 becomes run 1 with fewer commands.
    return {.played = "scenario " + scenario.name,
            .commands = scenario.commands,
            .expected = kExpected,
            .came = leak.text,
            .shows = [module, name = scenario.name, kind = leak.kind](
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
