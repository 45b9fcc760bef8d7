/*
 * Plays one scenario through the shipped module and compares all it wrote except the trace.
 */
#include "host_fixture.h"

using Smoke = HostFixture;

TEST_F(Smoke, DemoMatchEndsAfterOvertime) {
    // The notify at 15:15 starts overtime; the next, at 17:15, ends it on a lead of 2.
    play("set znq_enable 1\nset znq_overtime 1\nscore 15 15\nnotify\nscore 17 15\nnotify\nstatus");
    const std::vector<std::string> expected = {
        "console: Starting overtime",
        "chat: Zanquil Plugin: Starting overtime",
        "console: Ending game after overtime",
        "game: StartNewGame",
        "game: team 0 score 17",
        "game: team 1 score 15",
        "game: EndGame",
        "status: score 17:15 ended",
    };
    EXPECT_EQ(take(false), expected);
    EXPECT_EQ(world.liveWrappers(), 0);
}
