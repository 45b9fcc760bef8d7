#pragma once

#include <filesystem>
#include <string>

namespace host::validate {

// A module file's version resource: "A.B.C.D" from its fixed part.
struct VersionResource {
    bool applies = false;  // only Windows modules carry one
    std::string note;      // why it does not apply
    std::string error;     // set when it applies but cannot be read
    std::string fileVersion;
    std::string productVersion;
};

VersionResource readVersionResource(const std::filesystem::path& module);

}  // namespace host::validate
