// The goal referee: the worked tables for score to win 15, overtime lead
// 2, and the cases around them.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "goal_referee_lines.h"
#include "host_fixture.h"

using namespace referee_lines;

namespace {

// The state the match is in before a case's own scores are set; the same scores can decide
// differently in each.
enum class Entry { Regular, Overtime, Ended, EndedAfterOvertime };

// Scenario text that brings a fresh match into the state.
std::string enter(Entry state, bool overtime) {
    switch (state) {
        case Entry::Regular: return "";
        // Reaches overtime only with the overtime setting on; with it off, 15:15 is a regular end.
        case Entry::Overtime: return "score 15 15\nnotify\n";
        // With overtime on, 15:13 is the closest score that ends a match at 15, its lead being
        // exactly 2. With it off no lead is needed.
        case Entry::Ended: return overtime ? "score 15 13\nnotify\n" : "score 15 0\nnotify\n";
        // Two notifications: 15:15 starts overtime, then 17:15 ends it with the lead of 2.
        case Entry::EndedAfterOvertime: return "score 15 15\nnotify\nscore 17 15\nnotify\n";
    }
    // Every enumerator returns above; this covers a value outside them.
    return "";
}

// One row: the two settings, the state to enter first, the scores then set, and the lines that the
// one notification after them must write.
struct WorkedCase {
    const char* name;
    bool overtime;
    bool resetOnGoal;
    Entry state;
    int s0, s1;
    Lines outcome;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of WorkedCase;
// without it a failing case would be printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const WorkedCase& c) {
    return os << c.name;
}

// With overtime off, one side reaching 15 is enough and the lead plays no part: 15:14 ends the
// match, and so does 15:15.
const WorkedCase kOvertimeOff[] = {
    {"Regular_14_14_PlayGoesOn", false, false, Entry::Regular, 14, 14, kPlayOn},
    {"Regular_15_14_RegularEnd", false, false, Entry::Regular, 15, 14, kRegularEnd},
    {"Regular_14_15_RegularEnd", false, false, Entry::Regular, 14, 15, kRegularEnd},
    {"Regular_15_3_RegularEnd", false, false, Entry::Regular, 15, 3, kRegularEnd},
    {"Ended_16_14_Nothing", false, false, Entry::Ended, 16, 14, kPlayOn},
    // Around the table.
    {"Regular_15_15_RegularEnd", false, false, Entry::Regular, 15, 15, kRegularEnd},
    {"Regular_0_0_PlayGoesOn", false, false, Entry::Regular, 0, 0, kPlayOn},
    {"Regular_3_20_RegularEnd", false, false, Entry::Regular, 3, 20, kRegularEnd},
    {"Ended_15_0_Nothing", false, false, Entry::Ended, 15, 0, kPlayOn},
};

// With overtime on, a regular end needs 15 and a lead of at least 2, so 15:13 and 20:3 end but
// 16:15 goes on. Overtime starts at 15:15 and not at a later tie such as 16:16.
const WorkedCase kOvertimeOn[] = {
    {"Regular_15_14_PlayGoesOn", true, true, Entry::Regular, 15, 14, kPlayOn},
    {"Regular_14_15_PlayGoesOn", true, true, Entry::Regular, 14, 15, kPlayOn},
    {"Regular_15_13_RegularEnd", true, true, Entry::Regular, 15, 13, kRegularEnd},
    {"Regular_13_15_RegularEnd", true, true, Entry::Regular, 13, 15, kRegularEnd},
    {"Regular_16_14_RegularEnd", true, true, Entry::Regular, 16, 14, kRegularEnd},
    {"Regular_14_16_RegularEnd", true, true, Entry::Regular, 14, 16, kRegularEnd},
    {"Regular_15_15_OvertimeStart", true, true, Entry::Regular, 15, 15, kOvertimeStart},
    {"Regular_15_15_OvertimeStartWithoutReset", true, false, Entry::Regular, 15, 15,
     kOvertimeStartNoReset},
    {"Overtime_15_15_Nothing", true, true, Entry::Overtime, 15, 15, kPlayOn},
    {"Overtime_16_15_PlayGoesOn", true, true, Entry::Overtime, 16, 15, kPlayOn},
    {"Overtime_16_16_PlayGoesOn", true, true, Entry::Overtime, 16, 16, kPlayOn},
    {"Overtime_17_15_OvertimeEnd", true, true, Entry::Overtime, 17, 15, overtimeEnd(17, 15)},
    {"Overtime_18_20_OvertimeEnd", true, true, Entry::Overtime, 18, 20, overtimeEnd(18, 20)},
    {"Ended_15_15_Nothing", true, true, Entry::Ended, 15, 15, kPlayOn},
    {"Ended_17_15_Nothing", true, true, Entry::Ended, 17, 15, kPlayOn},
    {"Ended_20_0_Nothing", true, true, Entry::Ended, 20, 0, kPlayOn},
    {"EndedAfterOvertime_15_15_Nothing", true, true, Entry::EndedAfterOvertime, 15, 15, kPlayOn},
    {"EndedAfterOvertime_19_17_Nothing", true, true, Entry::EndedAfterOvertime, 19, 17, kPlayOn},
    // Around the table.
    {"Regular_14_14_PlayGoesOn", true, true, Entry::Regular, 14, 14, kPlayOn},
    {"Regular_16_15_PlayGoesOn", true, true, Entry::Regular, 16, 15, kPlayOn},
    {"Regular_16_16_PlayGoesOn", true, true, Entry::Regular, 16, 16, kPlayOn},
    {"Regular_20_3_RegularEnd", true, true, Entry::Regular, 20, 3, kRegularEnd},
    {"Overtime_15_16_PlayGoesOn", true, true, Entry::Overtime, 15, 16, kPlayOn},
    {"Overtime_15_17_OvertimeEnd", true, true, Entry::Overtime, 15, 17, overtimeEnd(15, 17)},
    {"Overtime_17_17_PlayGoesOn", true, true, Entry::Overtime, 17, 17, kPlayOn},
    // The overtime end needs a lead of exactly the overtime lead: a jump past it
    // decides nothing.
    {"Overtime_18_15_Nothing", true, true, Entry::Overtime, 18, 15, kPlayOn},
    {"Overtime_15_30_Nothing", true, true, Entry::Overtime, 15, 30, kPlayOn},
    {"Overtime_17_15_OvertimeEndWithoutReset", true, false, Entry::Overtime, 17, 15,
     overtimeEnd(17, 15)},
};

// HostFixture is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class WorkedTable : public HostFixture, public ::testing::WithParamInterface<WorkedCase> {};

}  // namespace

TEST_P(WorkedTable, GivesTheWorkedOutcome) {
    const WorkedCase& c = GetParam();
    std::string setup = "set znq_enable 1\n";
    // Settings are written only when on, so a row with false relies on the default being off.
    if (c.overtime) setup += "set znq_overtime 1\n";
    if (c.resetOnGoal) setup += "set znq_overtime_resetongoal 1\n";
    // The settings come before the entry text because its notifications are judged under them.
    play(setup + enter(c.state, c.overtime));
    // Drops what the setup wrote, such as "Starting overtime" on the way into an overtime state,
    // so that the outcome covers the last notification alone.
    take();
    // For Overtime_17_15_OvertimeEnd the entry text has started overtime at 15:15; this sets 17:15
    // and notifies once, giving the five lines of overtimeEnd(17, 15).
    EXPECT_EQ(effects("score " + std::to_string(c.s0) + " " + std::to_string(c.s1) + "\nnotify"),
              c.outcome);
    EXPECT_EQ(world.liveWrappers(), 0);
}

// Regular_14_14_PlayGoesOn stands in both tables; the separate prefixes keep the two tests apart.
INSTANTIATE_TEST_SUITE_P(OvertimeOff, WorkedTable, ::testing::ValuesIn(kOvertimeOff), caseName);
INSTANTIATE_TEST_SUITE_P(OvertimeOn, WorkedTable, ::testing::ValuesIn(kOvertimeOn), caseName);
