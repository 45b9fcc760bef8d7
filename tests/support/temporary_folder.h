#pragma once

#include <filesystem>
#include <string>

// A folder of the test's own under the system's temporary folder, removed
// with all it holds when the test ends, however it ends.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& name);
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder();

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};
