// Fault injection over whole paths: for each path through a handler, the
// clean run's host calls are taken, then each call in turn is made to throw,
// in a fresh world. Whatever happens, the run stops at the failing call; the
// exception reaches the host except where the gate (its main-sequence steps) or
// the ball handler (reading and applying the scale) catch it; and every wrapper the
// plugin obtained has been released.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "host_fixture.h"
#include "pluginsdk/exception_text.h"
#include "pluginsdk/transcript.h"

namespace {

using Lines = std::vector<std::string>;

struct FaultPath {
    const char* name;
    const char* setup;    // played first, with no fault
    const char* command;  // the event under test
    const char* event;
    // Whether a fault in the call at this position of the clean run's calls
    // is caught inside the plugin.
    bool (*guarded)(std::size_t position, const Calls& calls);
};

std::ostream& operator<<(std::ostream& os, const FaultPath& p) {
    return os << p.name;
}

// Steps 4 to 7 of the gate, which comes first in every path that opens it.
bool gateGuard(std::size_t position, const Calls&) {
    return position >= gate::kUpToEnabled.size() && position < gate::kAll.size();
}

// And the ball handler's gravity step, its last calls.
bool ballGuard(std::size_t position, const Calls& calls) {
    return gateGuard(position, calls) || position + ball::kGravity.size() >= calls.size();
}

const FaultPath kPaths[] = {
    {"Announcement", "set znq_enable 1\nset znq_stateinchat 1\nset znq_overtime 1", "start",
     host::World::kMatchStarted, gateGuard},
    {"SilentMatchStart", "set znq_enable 1", "start", host::World::kMatchStarted, gateGuard},
    {"BallSpawn", "set znq_enable 1\nset znq_ballgravity 0.5", "spawn", host::World::kBallSpawned,
     ballGuard},
    {"PlayGoesOn", "set znq_enable 1\nscore 14 14", "notify", host::World::kGoalScored, gateGuard},
    {"RegularEnd", "set znq_enable 1\nscore 15 14", "notify", host::World::kGoalScored, gateGuard},
    {"RegularEndWithOvertime", "set znq_enable 1\nset znq_overtime 1\nscore 16 14", "notify",
     host::World::kGoalScored, gateGuard},
    {"OvertimeStart",
     "set znq_enable 1\nset znq_overtime 1\nset znq_overtime_resetongoal 1\nscore 15 15", "notify",
     host::World::kGoalScored, gateGuard},
    {"OvertimeEnd", "set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify\nscore 15 17",
     "notify", host::World::kGoalScored, gateGuard},
    {"Ended", "set znq_enable 1\nscore 15 14\nnotify", "notify", host::World::kGoalScored,
     gateGuard},
    {"FewerThanTwoTeams", "set znq_enable 1\nteams 1\nscore 15 0", "notify",
     host::World::kGoalScored, gateGuard},
    {"NoServer", "set znq_enable 1\nserver off", "notify", host::World::kGoalScored, gateGuard},
    {"NoBall", "set znq_enable 1\nball off", "spawn", host::World::kBallSpawned, gateGuard},
    {"DisabledGate", "", "notify", host::World::kGoalScored, gateGuard},
    {"UnmarkedMap", "set znq_enable 1\nmap unmarked", "start", host::World::kMatchStarted,
     gateGuard},
};

class FaultAtEveryCall : public ::testing::TestWithParam<FaultPath> {};

}  // namespace

TEST_P(FaultAtEveryCall, StopsThereReachesTheHostUnlessGuardedAndReleasesEveryWrapper) {
    const FaultPath& path = GetParam();

    // The clean run.
    Lines clean;
    Calls cleanCalls;
    {
        HostSession session;
        session.play(path.setup);
        session.take();
        clean = session.everything(path.command);
        for (const auto& line : clean)
            if (host::isTrace(line)) cleanCalls.push_back(host::traceOperation(line));
        ASSERT_EQ(session.world.liveWrappers(), 0);
    }
    ASSERT_FALSE(cleanCalls.empty());

    // A fault of no standard type too: a guard must catch everything.
    for (const auto kind : {host::FaultKind::standard, host::FaultKind::foreign})
        for (std::size_t k = 0; k < cleanCalls.size(); ++k) {
            const std::string& operation = cleanCalls[k];
            const auto nth = std::count(cleanCalls.begin(),
                                        cleanCalls.begin() + static_cast<long>(k) + 1, operation);
            SCOPED_TRACE("fault in call " + std::to_string(k + 1) + ", " + operation + " " +
                         std::to_string(nth) +
                         (kind == host::FaultKind::foreign ? ", of no standard type" : ""));

            HostSession session;
            session.play(path.setup);
            session.take();
            session.world.injectFault(operation, static_cast<int>(nth), kind);
            session.play(path.command);
            const Lines got = session.take();

            // Everything of the clean run up to the failing call's trace
            // line, which says what it threw.
            const std::string what = kind == host::FaultKind::standard
                                         ? host::injectedFault(operation)
                                         : host::kForeignException;
            Lines expected;
            std::size_t seen = 0;
            for (const auto& line : clean) {
                expected.push_back(line);
                if (host::isTrace(line) && seen++ == k) break;
            }
            expected.back() = host::asThrown(expected.back(), what);
            if (!path.guarded(k, cleanCalls))
                expected.push_back(host::hookExceptionLine(path.event, what));
            EXPECT_EQ(got, expected);
            EXPECT_EQ(session.world.liveWrappers(), 0);
        }
}

INSTANTIATE_TEST_SUITE_P(Paths, FaultAtEveryCall, ::testing::ValuesIn(kPaths), caseName);
