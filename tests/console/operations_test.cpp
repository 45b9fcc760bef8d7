// zanquil-host operations: every operation `fail` accepts, one a line.
#include <string>

#include <gtest/gtest.h>

#include "pluginsdk/world.h"
#include "scenario/scenario.h"
#include "spawned_console.h"

TEST(Operations, ListsEveryOperationFailAcceptsOneALine) {
    // Pipes keep each line end a plain "\n"; a terminal would show "\r\n" and break the exact
    // comparison.
    SpawnedConsole program(SpawnedConsole::Through::Pipes, {ZANQUIL_HOST_PATH, "operations"});
    // Waiting for the exit also reads what output is left, so screen() is complete afterwards.
    ASSERT_EQ(program.exitStatus(), 0) << program.screen();
    std::string expected;
    for (const char* operation : host::World::operations()) {
        expected += std::string(operation) + "\n";
        EXPECT_NO_THROW(host::parseLine(std::string("fail ") + operation, 1)) << operation;
    }
    // Fails on a missing, extra or reordered line too.
    EXPECT_EQ(program.screen(), expected);
}
