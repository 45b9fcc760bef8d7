// Each handler's cost through the loaded module ("plugin") against the host
// calls any implementation must make ("floor"), for main sequences of 10 and
// 1000 variables. Timings are measured here, never asserted.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "floor_handlers.h"
#include "plugin_loader.h"
#include "profile.h"
#include "world.h"

namespace {

namespace zanquil = host::validate::zanquil;

enum class Case {
    GateClosedEarly,
    GateClosedLate,
    MatchStartAnnounced,
    BallSpawn,
    GoalNoDecision,
    GoalEndsMatch
};

struct CaseInfo {
    const char* name;
    Case kind;
};

constexpr CaseInfo kCases[] = {
    {"GateClosedEarly", Case::GateClosedEarly},         {"GateClosedLate", Case::GateClosedLate},
    {"MatchStartAnnounced", Case::MatchStartAnnounced}, {"BallSpawn", Case::BallSpawn},
    {"GoalNoDecision", Case::GoalNoDecision},           {"GoalEndsMatch", Case::GoalEndsMatch},
};

constexpr int kVariableCounts[] = {10, 1000};

// The world of a case: the marker and filler variables up to `variables`,
// the settings and scores, and one ball in play. The console variables must
// be registered already.
void prepare(host::World& world, Case c, int variables) {
    host::GameState& game = world.gameState();
    for (int i = 1; i < variables; ++i) game.setSequenceVariable(fmt::format("Var{:04}", i), i);
    world.setCvar(zanquil::kEnable, "1");
    world.spawnBall();
    switch (c) {
        case Case::GateClosedEarly: game.setInGame(false); break;
        case Case::GateClosedLate: game.setSequenceVariable(zanquil::kMarker, false); break;
        case Case::MatchStartAnnounced:
            world.setCvar(zanquil::kStateInChat, "1");
            world.setCvar(zanquil::kOvertime, "1");
            break;
        case Case::BallSpawn: break;
        case Case::GoalNoDecision:
            game.setScore(0, 3);
            game.setScore(1, 2);
            break;
        case Case::GoalEndsMatch:
            game.setScore(0, 15);
            game.setScore(1, 14);
            break;
    }
}

void fireEvent(host::World& world, Case c) {
    switch (c) {
        case Case::MatchStartAnnounced: world.fire(host::World::kMatchStarted); break;
        case Case::BallSpawn: world.fire(host::World::kBallSpawned); break;
        default: world.notifyGoal(); break;
    }
}

void run(benchmark::State& state, host::World& world, Case c) {
    if (c != Case::GoalEndsMatch) {
        for (auto _ : state) fireEvent(world, c);
        return;
    }
    // A match ends once: each goal is preceded, untimed, by a match start
    // that reopens it (no announcement, so it is short).
    for (auto _ : state) {
        state.PauseTiming();
        world.fire(host::World::kMatchStarted);
        state.ResumeTiming();
        world.notifyGoal();
    }
}

void pluginCase(benchmark::State& state, Case c, int variables) {
    host::World world;
    host::LoadedPlugin plugin(world, ZANQUIL_MODULE_PATH);
    prepare(world, c, variables);
    run(state, world, c);
}

void floorCase(benchmark::State& state, Case c, int variables) {
    host::World world;
    bench::FloorHandlers floor(world);
    prepare(world, c, variables);
    run(state, world, c);
}

}  // namespace

int main(int argc, char** argv) {
    for (const auto& info : kCases) {
        for (const int vars : kVariableCounts) {
            for (const bool plugin : {true, false}) {
                const std::string name =
                    fmt::format("BM_{}/{}/{}", info.name, plugin ? "plugin" : "floor", vars);
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
                    plugin ? pluginCase(s, info.kind, vars) : floorCase(s, info.kind, vars);
                });
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
