// A scenario file that cannot be read is refused with the system's reason.
#include <string>

#include <gtest/gtest.h>

#include "scenario/held_scenario.h"
#include "scenario/scenario.h"
#include "thrown_message.h"

TEST(ScenarioFile, AFileThatCannotBeReadGivesTheSystemsReason) {
    const auto errorOfFile = [](const std::string& file) {
        return thrownMessage<host::ScenarioError>([&] { host::readScenarioFile(file); });
    };
    EXPECT_EQ(errorOfFile("/no/such/scenario.match"),
              "/no/such/scenario.match: cannot open the scenario file: No such file or directory");
#if !defined(_WIN32)
    EXPECT_EQ(errorOfFile("/"), "/: cannot be read: Is a directory");
#endif
}
