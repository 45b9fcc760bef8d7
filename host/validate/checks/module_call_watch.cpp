/*
 * Follows the calls into one world's module through two observers and turns each broken promise
 * into a line of text in broken_. A call passes through begun and then ended, and the thread count
 * at the end of one call is the baseline for the next, so a rise is put down to the call it came
 * with. Handlers are also timed and watched for waiting calls. The last comparison, in
 * afterUnload, goes back to the count taken at construction, which therefore has to come before
 * the load.
 */
#include "validate/checks/module_call_watch.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "validate/checks/own_threads.h"

namespace host::validate {

namespace {

bool isHandler(const std::string& call) {
    return call.starts_with("hook ");
}

std::string threads(int count) {
    return fmt::format("{} thread{}", count, count == 1 ? "" : "s");
}

}  // namespace

ModuleCallWatch::ModuleCallWatch(World& world, WaitWatch& waits, const Options& options,
                                 std::map<std::string, double>& worstMs, double clockStepMs)
    : world_(world),
      waits_(waits),
      options_(options),
      worstMs_(worstMs),
      clockStepMs_(clockStepMs) {
    // Both baselines are set before the observers go in, so the first call is compared with the
    // count from before the load.
    atLoad_ = lastEnd_ = threadCount() - waits_.ownThreads();
    world_.setModuleCallObserver(
        [this](const std::string& call, bool ended) { called(call, ended); });
    world_.setHostCallObserver([this](bool entering) { waits_.hostCall(entering); });
}

// Both observers hold `this`, so they are replaced by empty ones here; the world must still exist
// at that point.
ModuleCallWatch::~ModuleCallWatch() {
    world_.setModuleCallObserver({});
    world_.setHostCallObserver({});
}

void ModuleCallWatch::called(const std::string& call, bool ended) {
    if (ended)
        this->ended(call);
    else
        begun(call);
}

void ModuleCallWatch::begun(const std::string& call) {
    before_ = threadsSettled(lastEnd_);
    // Between the host's calls only the module's opening runs its code.
    if (call == "getPlugin" && before_ > lastEnd_)
        threadStarted("opening the module", before_, lastEnd_);
    inHandler_ = isHandler(call);
    if (!inHandler_) return;
    ++handlerRuns_;
    (void)waits_.take();
    // The clock belongs to the calling thread, so the difference taken in ended holds only when
    // both run on the same thread.
    cpuStartMs_ = threadCpuMs();
    waits_.enteringHandler();
}

void ModuleCallWatch::ended(const std::string& call) {
    double cpuMs = 0;
    if (inHandler_) {
        waits_.leftHandler();
        cpuMs = threadCpuMs() - cpuStartMs_;
    }
    offThreadCalls();
    if (inHandler_) {
        // Sorted first, since unique drops only neighbours: a wait called fifty times in one run
        // gives one line.
        std::vector<std::string> seen = waits_.take();
        std::sort(seen.begin(), seen.end());
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        for (const std::string& s : seen) broken_.push_back(fmt::format("{} called {}", call, s));
        double& worst = worstMs_[call];
        worst = std::max(worst, cpuMs);
        // With a limit of 2 ms and a clock step of 10 ms, 12 ms still passes and 12.1 ms is
        // reported.
        if (cpuMs > options_.handlerLimitMs + clockStepMs_)
            broken_.push_back(fmt::format("{} used {:.1f} ms of processor time (limit {} ms)", call,
                                          cpuMs, options_.handlerLimitMs));
    }
    inHandler_ = false;
    const int after = threadsSettled(before_);
    if (after > before_) threadStarted(call, after, before_);
    lastEnd_ = after;
}

void ModuleCallWatch::afterUnload() {
    offThreadCalls();
    const int left = threadsSettled(atLoad_);
    if (left > atLoad_)
        broken_.push_back(fmt::format("{} still alive after the unload, {} before the load",
                                      threads(left), atLoad_));
}

void ModuleCallWatch::offThreadCalls() {
    for (std::string& text : world_.takeOffThreadCalls()) broken_.push_back(std::move(text));
}

// Returns at once when the count is not above `before`; otherwise it looks up to 100 times with 99
// sleeps between, so a thread that stays costs about 200 ms. With `before` 3 and counts of 4, 4, 3
// it returns 3 after two sleeps.
int ModuleCallWatch::threadsSettled(int before) const {
    constexpr int kLooks = 100;
    constexpr std::chrono::milliseconds kLookApart{2};
    int now = threadCount() - waits_.ownThreads();
    for (int look = 1; look < kLooks && now > before; ++look) {
        std::this_thread::sleep_for(kLookApart);
        now = threadCount() - waits_.ownThreads();
    }
    return now;
}

void ModuleCallWatch::threadStarted(const std::string& by, int after, int before) {
    broken_.push_back(
        fmt::format("{} started a thread ({} after it, {} before)", by, threads(after), before));
    // Its code must outlive the host's closing of the module.
    if (!pinned_) pinned_ = pinModule(options_.module);
}

}  // namespace host::validate
