#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "world.h"

namespace host {

// Watches a world for the promises a scenario can see a module break, and
// has it write a host line for each: wrappers alive when a handler returns
// or after the unload, a variable table asked for with outputs, and an
// injected fault swallowed where it must reach the host. So a scenario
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

    // The line for wrappers still alive once the module is unloaded.
    void afterUnload();
    // How many broken promises were told.
    int broken() const { return broken_; }

private:
    void hookRun(const HookRun& run);
    void tell(const std::string& line);

    World& world_;
    MaySwallow maySwallow_;
    int broken_ = 0;
    int tablesBefore_ = 0;
    std::vector<std::string> calls_;    // of the hook run under way
    std::vector<std::size_t> faulted_;  // positions among them made to throw
};

}  // namespace host
