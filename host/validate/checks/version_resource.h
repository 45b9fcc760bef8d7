#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace host::validate {

// A module file's version resource: "A.B.C.D" from its fixed part, and the
// values of the string table of its first translation.
struct VersionResource {
    bool applies = false;  // only Windows modules carry one
    std::string note;      // why it does not apply
    std::string error;     // set when it applies but cannot be read
    std::string fileVersion;
    std::string productVersion;
    // Those of the standard names that the table holds, by name.
    std::map<std::string, std::string> strings;
};

VersionResource readVersionResource(const std::filesystem::path& module);

}  // namespace host::validate
