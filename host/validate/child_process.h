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
    bool timedOut = false;  // killed for running past its time limit
    std::string ending;     // "exit status 0", "signal 11 (Segmentation fault)", ...
};

// The running program's own file, to run it again as a child.
std::filesystem::path selfPath();

// Runs the program with the arguments (not including the program itself),
// its standard error and input shared with ours, for at most timeoutSeconds
// (a value past any real run, infinity included, sets no limit).
//
// The child and every process it starts are one unit: a process group of
// their own with a parent-death signal and a watchdog on Linux, a job
// object that kills its processes when it closes on Windows. The unit is
// killed once the child runs past the limit, and whatever of it is still
// running once the child has ended; and it goes with this process, however
// this process ends. Throws std::runtime_error when the process cannot be
// started.
ChildResult runChild(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments, double timeoutSeconds);

}  // namespace host::validate
