// A scenario file that cannot be read is refused with the system's reason.
#include <string>

#include <gtest/gtest.h>

#include "scenario.h"

TEST(ScenarioFile, AFileThatCannotBeReadGivesTheSystemsReason) {
    const auto errorOfFile = [](const std::string& file) -> std::string {
        try {
            host::readScenarioFile(file);
        } catch (const host::ScenarioError& e) {
            return e.what();
        }
        return "(read)";
    };
    EXPECT_EQ(errorOfFile("/no/such/scenario.match"),
              "/no/such/scenario.match: cannot open the scenario file: No such file or directory");
#if !defined(_WIN32)
    EXPECT_EQ(errorOfFile("/"), "/: cannot be read: Is a directory");
#endif
}
