#pragma once

#include <map>
#include <string>
#include <vector>

#include "pluginsdk/world.h"
#include "validate/checks/options.h"
#include "validate/checks/wait_watch.h"

// What the threads check sees of each call into the module of one world:
// the threads before and after it, the host calls made on other threads,
// a handler's waiting calls and its processor time.
namespace host::validate {

class ModuleCallWatch {
public:
    // `worstMs` gathers each handler's worst processor time across worlds;
    // a time is past the bound when more than the clock's step beyond it.
    ModuleCallWatch(World& world, WaitWatch& waits, const Options& options,
                    std::map<std::string, double>& worstMs, double clockStepMs);
    ModuleCallWatch(const ModuleCallWatch&) = delete;
    ModuleCallWatch& operator=(const ModuleCallWatch&) = delete;
    ~ModuleCallWatch();

    // Once the host has unloaded the module: the threads left, and the host
    // calls made since the last call ended.
    void afterUnload();
    // The promises broken, the first first.
    const std::vector<std::string>& broken() const { return broken_; }
    int handlerRuns() const { return handlerRuns_; }

private:
    void called(const std::string& call, bool ended);
    void begun(const std::string& call);
    void ended(const std::string& call);
    void offThreadCalls();
    // The threads now, the watch's own left out, given a moment to go
    // when more than `before`: a thread joined may still be counted.
    int threadsSettled(int before) const;
    void threadStarted(const std::string& by, int after, int before);

    World& world_;
    WaitWatch& waits_;
    const Options& options_;
    std::map<std::string, double>& worstMs_;
    double clockStepMs_;
    std::vector<std::string> broken_;
    int atLoad_ = 0;   // threads before the load
    int lastEnd_ = 0;  // threads when the last call ended
    int before_ = 0;   // threads as the call under way began
    double cpuStartMs_ = 0;
    bool inHandler_ = false;
    bool pinned_ = false;
    int handlerRuns_ = 0;
};

}  // namespace host::validate
