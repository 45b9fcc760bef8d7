#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace host::validate {

// How many checks run at once unless told: one per core, no more than there
// are checks.
inline unsigned defaultJobs(std::size_t checks) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::clamp<std::size_t>(checks, 1, cores));
}

// Runs task(i) for every i below count, at most `jobs` at once, and hands
// each result to done(i, result) on the calling thread in the order of i,
// each as soon as it and all before it are ready. With one job every task
// runs on the calling thread. An exception from a task is thrown here in
// its turn, once the tasks already running have ended; no new one starts.
template <class Result>
void runSideBySide(std::size_t count, unsigned jobs, const std::function<Result(std::size_t)>& task,
                   const std::function<void(std::size_t, Result&)>& done) {
    if (jobs <= 1 || count <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            Result result = task(i);
            done(i, result);
        }
        return;
    }
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr error;
    };
    std::vector<Slot> slots(count);
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    auto work = [&] {
        for (std::size_t i; !stop && (i = next++) < count;) {
            Slot slot;
            try {
                slot.result.emplace(task(i));
            } catch (...) {
                slot.error = std::current_exception();
            }
            const std::lock_guard lock(mutex);
            slots[i] = std::move(slot);
            ready.notify_all();
        }
    };
    // Declared after what they share, so they are joined before it goes.
    std::vector<std::jthread> workers;
    struct StopFirst {
        std::atomic<bool>& stop;
        ~StopFirst() { stop = true; }
    } stopFirst{stop};
    const std::size_t threads = std::min<std::size_t>(jobs, count);
    for (std::size_t t = 0; t < threads; ++t) workers.emplace_back(work);
    for (std::size_t i = 0; i < count; ++i) {
        Slot slot;
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return slots[i].result || slots[i].error; });
            slot = std::move(slots[i]);
        }
        if (slot.error) std::rethrow_exception(slot.error);
        done(i, *slot.result);
    }
}

}  // namespace host::validate
