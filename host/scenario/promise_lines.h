#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pluginsdk/world.h"
#include "scenario/scenario_runner.h"

namespace host {

// Watches a world for the promises a scenario can see a module break, and
// has it write a host line for each: wrappers alive when a handler returns
// or after the unload, a variable table asked for with outputs, and an
// injected fault swallowed where it must reach the host: in a handler but
// where the contract allows, in onLoad or in onUnload; and a host call made
// on a thread of the module's own. So a scenario
// played against a flawed module shows what the validator found, and the
// play fails.
class PromiseWatch {
public:
    // Whether the contract lets the handler of `event` swallow a fault of
    // the call at `position`, given the run's calls up to and with it.
    using MaySwallow = std::function<bool(
        std::string_view event, std::span<const std::string> calls, std::size_t position)>;

    PromiseWatch(World& world, MaySwallow maySwallow);
    PromiseWatch(const PromiseWatch&) = delete;
    PromiseWatch& operator=(const PromiseWatch&) = delete;
    ~PromiseWatch();

    // Watches the runner's load and unload sequences too.
    void watch(ScenarioRunner& runner);
    // The line for wrappers still alive once the module is unloaded.
    void afterUnload();
    // How many broken promises were told.
    int broken() const { return broken_; }

private:
    void hookRun(const HookRun& run);
    void step(ScenarioRunner::Step step, bool ended, bool threw);
    void tell(const std::string& line);
    // The host calls refused since the last look, as made on another thread.
    void offThreadCalls();
    // Of the faults made, those that did not leave: all but the last when
    // an exception did.
    template <typename T>
    static std::span<const T> swallowed(const std::vector<T>& faults, bool threw) {
        return std::span(faults).first(faults.size() - (threw && !faults.empty() ? 1 : 0));
    }

    World& world_;
    MaySwallow maySwallow_;
    int broken_ = 0;
    int tablesBefore_ = 0;
    bool inHook_ = false;
    std::vector<std::string> calls_;       // of the hook run under way
    std::vector<std::size_t> faulted_;     // positions among them made to throw
    std::vector<std::string> stepFaults_;  // operations made to throw outside a hook
};

}  // namespace host
