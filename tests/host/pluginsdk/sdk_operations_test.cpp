// The operations a fault can target are the SDK's own: every operation the
// headers declare, class by class, in the order they declare them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pluginsdk/world.h"

namespace {

// "Class::operation" for each member function the wrapper headers declare,
// header by header in name order; constructors, assignment and destructors
// are no operations.
std::vector<std::string> declaredOperations(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> headers;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".h") headers.push_back(entry.path());
    std::sort(headers.begin(), headers.end());

    const std::regex classLine(R"(^class SDK_API (\w+))");
    // A declaration starts at the class body's indent; deeper lines continue one.
    const std::regex memberLine(R"(^    [^ /][\w:<>, ]*?\b(\w+)\()");
    std::vector<std::string> operations;
    for (const auto& header : headers) {
        std::ifstream in(header);
        std::string currentClass;
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (std::regex_search(line, m, classLine)) {
                currentClass = m[1];
            } else if (line.starts_with("};")) {
                currentClass.clear();
            } else if (!currentClass.empty() && std::regex_search(line, m, memberLine)) {
                const std::string name = m[1];
                if (name != currentClass && name != "operator") {
                    operations.push_back(currentClass + "::" + name);
                }
            }
        }
    }
    return operations;
}

}  // namespace

TEST(SdkOperations, AreTheHeadersOwnInTheirOrder) {
    const auto declared = declaredOperations(ZANQUIL_SDK_WRAPPERS_DIR);
    ASSERT_FALSE(declared.empty());
    const auto known = host::World::operations();
    EXPECT_EQ(std::vector<std::string>(known.begin(), known.end()), declared);
}
