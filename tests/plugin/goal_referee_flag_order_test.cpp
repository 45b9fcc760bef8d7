// The goal referee's flag writes and server calls, in order: a fault in the
// server call shows whether the flag was set before it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "goal_referee_lines.h"
#include "handler_faults.h"

using namespace referee_lines;

namespace {

// A match one goal away from the decision; its server call made to fail,
// then the next notification.
const HandlerFault kFlagOrders[] = {
    {"GameEndedIsSetBeforeEndGame",
     "set znq_enable 1\nscore 15 0",
     "notify",
     host::World::kGoalScored,
     "ServerWrapper::EndGame",
     1,
     {"console: Ending game"},
     "notify",
     kPlayOn},
    {"GameEndedIsSetBeforeStartNewGame",
     "set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify\nscore 17 15",
     "notify",
     host::World::kGoalScored,
     "ServerWrapper::StartNewGame",
     1,
     {"console: Ending game after overtime"},
     "notify",
     kPlayOn},
    // Not in overtime: the same scores start it again.
    {"InOvertimeIsSetAfterStartOvertimeReturns",
     "set znq_enable 1\nset znq_overtime 1\nset znq_overtime_resetongoal 1\nscore 15 15",
     "notify",
     host::World::kGoalScored,
     "ServerWrapper::StartOvertime",
     1,
     {"console: Starting overtime", kChatLine + "Starting overtime"},
     "notify",
     kOvertimeStart},
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Referee, HandlerFaults, ::testing::ValuesIn(kFlagOrders), caseName);
