#pragma once

#include <functional>
#include <string>
#include <vector>

// Sees the system calls that wait or do input and output (sleeping,
// waiting on a lock or a condition, file, pipe or socket input and output,
// starting a process) that a module makes while it handles an event: made
// by the thread the host called it on, outside the host calls it makes.
namespace host::validate {

class WaitWatch {
public:
    // Runs `body` with a watch, on a thread of its own under the watch
    // where the system has one, and returns when it has ended; what it
    // threw is thrown here.
    static void run(const std::function<void(WaitWatch& watch)>& body);

    // A handler begins or has ended on the body's thread; host calls it
    // makes are not the module's own.
    void enteringHandler();
    void leftHandler();
    void hostCall(bool entering);
    // The calls seen since the last take: "nanosleep", "openat on FILE".
    std::vector<std::string> take();
    // Where the calls are seen from inside the process (Windows): whether
    // one made now by this thread counts, and noting one that does.
    bool watchingHere() const;
    void noteCall(std::string call);

    // What of the calls is not seen on this system, or empty when all are.
    const std::string& unwatched() const { return unwatched_; }
    // The threads of the process that are the watch's and not the body's.
    int ownThreads() const { return ownThreads_; }

    struct Shared;
    explicit WaitWatch(Shared* shared, std::string unwatched, int ownThreads)
        : shared_(shared), unwatched_(std::move(unwatched)), ownThreads_(ownThreads) {}

private:
    Shared* shared_;
    std::string unwatched_;
    int ownThreads_;
};

}  // namespace host::validate
