#pragma once

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace host::validate {

// What to start: the program with its arguments (not including the program
// itself) and, when channelOption is set, that option with the name of the
// channel after them. The child reads request from the channel's request
// end and writes its result to the other.
struct ChildStart {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::string channelOption;
    std::string request;
};

// A value past any real run, infinity included, sets no time limit; a
// memory bound of 0 sets none.
struct ChildLimits {
    double timeoutSeconds = INFINITY;
    std::size_t memoryBytes = 0;
};

// How a child process ended and what it wrote, each stream kept to its
// last part when there is much of it.
struct ChildResult {
    std::string output;  // its standard output
    std::string errors;  // its standard error
    // The lines of each stream that went before what is kept.
    std::size_t outputLinesCut = 0;
    std::size_t errorsLinesCut = 0;
    std::string told;  // what came over the channel's result end
    bool exitedNormally = false;
    int exitCode = 0;
    bool timedOut = false;    // killed for running past its time limit
    bool overMemory = false;  // killed for using more than its memory bound
    bool lost = false;        // what watched it ended first, unable to tell how it ended
    std::string ending;       // "exit status 0", "signal 11 (Segmentation fault)", ...
};

// The running program's own file, to run it again as a child.
std::filesystem::path selfPath();

// Runs the program with its standard input the null device and its output
// and error captured, within the limits.
//
// The child and every process it starts are one unit, however they try to
// leave it: on Linux a supervisor process of its own is the subreaper of
// all the child starts, on Windows a job object holds them. The unit is
// killed once it runs past a limit, and whatever of it is still running
// once the child has ended; and it goes with this process, however this
// process ends. Each call is its own unit, so calls may run side by side
// from several threads. Throws std::runtime_error when the process cannot
// be started.
ChildResult runChild(const ChildStart& start, const ChildLimits& limits);

}  // namespace host::validate
