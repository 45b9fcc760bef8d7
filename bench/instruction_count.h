#pragma once

#include "cases.h"

namespace bench {

// Run under callgrind with collection off at the start: counts the
// instructions of `events` runs of the case's event, collection switched on
// just around each one, after as many uncounted runs. It dumps the client
// requests' own cost alone (as "CASE/SIDE/VARS/requests"), then the events
// twice ("CASE/SIDE/VARS/1" and ".../2"), which agree when the count is
// stable. Returns the exit status.
int countInstructions(const CaseInfo& info, int variables, Side side, int events);

}  // namespace bench
