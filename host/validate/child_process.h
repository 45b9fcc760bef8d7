#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host::validate {

// How a child process ended and what it wrote to its standard output.
struct ChildResult {
    std::string output;
    bool exitedNormally = false;
    int exitCode = 0;
    std::string ending;  // "exit status 0", "signal 11 (Segmentation fault)", ...
};

// The running program's own file, to run it again as a child.
std::filesystem::path selfPath();

// Runs the program with the arguments (not including the program itself),
// its standard error and input shared with ours. Throws std::runtime_error
// when the process cannot be started.
ChildResult runChild(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments);

}  // namespace host::validate
