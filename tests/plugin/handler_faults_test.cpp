/*
 * Plays each row's command with one host call set to fail, expects the earlier lines followed by
 * the host's exception line, then checks what the follow-up script gives.
 */
#include "handler_faults.h"

std::ostream& operator<<(std::ostream& os, const HandlerFault& f) {
    return os << f.name;
}

TEST_P(HandlerFaults, PassOutKeepingWhatWasDone) {
    const HandlerFault& f = GetParam();
    play(f.setup);
    take();
    std::vector<std::string> expected = f.before;
    expected.push_back(hostException(f.event, f.operation));
    EXPECT_EQ(effects(std::string("fail ") + f.operation + " " + std::to_string(f.nth) + "\n" +
                      f.command),
              expected);
    EXPECT_EQ(world.liveWrappers(), 0);
    EXPECT_EQ(effects(f.then), f.thenEffects);
}
