// Each handler's cost through the loaded module ("plugin") against the host
// calls any implementation must make ("floor"), for main sequences of 10 to
// 10000 variables: timed with Google Benchmark, or counted in instructions
// under callgrind. Before anything is measured, each floor is proven to make
// its plugin case's calls. Costs are measured here, never asserted.
//
//   zanquil_bench [--benchmark_...]                 time every pair
//   zanquil_bench --check                           only prove the floors
//   zanquil_bench --list                            CASE VARIABLES, a line each
//   zanquil_bench --instructions CASE VARIABLES plugin|floor EVENTS
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "cases.h"
#include "floor_check.h"
#include "instruction_count.h"

namespace {

using bench::CaseInfo;
using bench::CaseWorld;
using bench::Side;

void timeEvents(benchmark::State& state, CaseWorld& cw) {
    for (auto _ : state) cw.event();
}

// The goal with the match start that reopens the match, less a match start
// alone: each span holds one clock reading, so the clock's cost cancels too.
void timeGoalsEndingMatches(benchmark::State& state, CaseWorld& cw) {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    for (auto _ : state) {
        const auto start = Clock::now();
        cw.event();
        cw.reopen();
        const auto pair = Clock::now();
        cw.reopen();
        const auto end = Clock::now();
        state.SetIterationTime(Seconds(pair - start).count() - Seconds(end - pair).count());
    }
}

void registerTimings() {
    for (const CaseInfo& info : bench::kCases) {
        for (const int vars : bench::kVariableCounts) {
            for (const Side side : {Side::Plugin, Side::Floor}) {
                const std::string name =
                    fmt::format("BM_{}/{}/{}", info.name, bench::sideName(side), vars);
                const bool goalEnds = info.kind == bench::Case::GoalEndsMatch;
                auto* b = benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
                    CaseWorld cw(info.kind, vars, side);
                    goalEnds ? timeGoalsEndingMatches(s, cw) : timeEvents(s, cw);
                });
                if (goalEnds) b->UseManualTime();
            }
        }
    }
}

bool floorsAgree() {
    bool agree = true;
    for (const CaseInfo& info : bench::kCases) {
        for (const int vars : bench::kVariableCounts) {
            if (const auto wrong = bench::floorDisagreement(info, vars)) {
                std::fprintf(stderr, "zanquil_bench: %s\n", wrong->c_str());
                agree = false;
            }
        }
    }
    if (!agree) std::fputs("zanquil_bench: nothing measured\n", stderr);
    return agree;
}

// A whole number from 1 to a million, or nothing.
std::optional<int> count(std::string_view text) {
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 1'000'000)
        return std::nullopt;
    return n;
}

int instructions(int argc, char** argv) {
    constexpr const char* usage =
        "usage: zanquil_bench --instructions CASE VARIABLES plugin|floor EVENTS";
    if (argc != 6) {
        std::fprintf(stderr, "zanquil_bench: %s\n", usage);
        return 2;
    }
    const auto info = bench::caseNamed(argv[2]);
    const auto vars = count(argv[3]);
    const auto side = bench::sideNamed(argv[4]);
    const auto events = count(argv[5]);
    if (!info || !vars || !side || !events) {
        std::fprintf(stderr,
                     "zanquil_bench: '%s %s %s %s' is no case, variable count, side and event "
                     "count (counts from 1 to 1000000); %s\n",
                     argv[2], argv[3], argv[4], argv[5], usage);
        return 2;
    }
    if (const auto wrong = bench::floorDisagreement(*info, *vars)) {
        std::fprintf(stderr, "zanquil_bench: %s\nzanquil_bench: nothing measured\n",
                     wrong->c_str());
        return 1;
    }
    return bench::countInstructions(*info, *vars, *side, *events);
}

int run(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "--instructions") return instructions(argc, argv);
    if (mode == "--list") {
        for (const CaseInfo& info : bench::kCases)
            for (const int vars : bench::kVariableCounts) std::printf("%s %d\n", info.name, vars);
        return 0;
    }
    if (!floorsAgree()) return 1;
    if (mode == "--check") {
        std::puts("zanquil_bench: every floor makes its plugin case's calls");
        return 0;
    }
    registerTimings();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zanquil_bench: %s\n", e.what());
        return 1;
    }
}
