#pragma once

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace host::validate {

// What to start: the program with its arguments (not including the program
// itself) and, when channelOption is set, that option with the name of the
// channel after them. The child reads request from the channel's request
// end and writes its result to the other. Once what it tells holds
// endWhenTold, when that is set, the child is ended at once (on Linux).
struct ChildStart {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::string channelOption;
    std::string request;
    std::string endWhenTold = {};
};

// A value past any real run, infinity included, sets no time limit; a
// memory bound of 0 sets none.
struct ChildLimits {
    double timeoutSeconds = INFINITY;
    std::size_t memoryBytes = 0;
};

// The ways a child process ends.
namespace ending {
struct Exited {  // by itself, with that exit status
    unsigned long status = 0;
    bool operator==(const Exited&) const = default;
};
// Otherwise than by itself: its wait status on POSIX (a signal, mostly),
// the exception it died of on Windows.
struct Crashed {
    unsigned long how = 0;
    bool operator==(const Crashed&) const = default;
};
struct TimedOut {  // killed for running past its time limit
    bool operator==(const TimedOut&) const = default;
};
struct OverMemory {  // killed for using more than its memory bound
    std::size_t boundBytes = 0;
    bool operator==(const OverMemory&) const = default;
};
struct Lost {  // what watched it ended first, unable to tell how it ended
    bool operator==(const Lost&) const = default;
};
}  // namespace ending

using ChildEnding = std::variant<ending::Exited, ending::Crashed, ending::TimedOut,
                                 ending::OverMemory, ending::Lost>;

// The ending as the validator tells it: "exit status 0", "signal 11
// (Segmentation fault)", "killed after its time limit", ...
std::string endingText(const ChildEnding& ending);

// How a child process ended and what it wrote, each stream kept to its
// last part when there is much of it.
struct ChildResult {
    std::string output;  // its standard output
    std::string errors;  // its standard error
    // The lines of each stream that went before what is kept.
    std::size_t outputLinesCut = 0;
    std::size_t errorsLinesCut = 0;
    std::string told;  // what came over the channel's result end from the child
    // What other processes of its own wrote there (on Linux, which tells).
    std::string toldByOthers;
    ChildEnding ending = ending::Lost{};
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
