// What runChild does alike on every platform; the platform files start the
// child and wait for it.
#include "validate/isolation/child_process_common.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <fmt/format.h>

namespace host::validate {

std::vector<std::string> argumentsWithChannel(const ChildStart& start,
                                              const std::string& channelName) {
    std::vector<std::string> out = start.arguments;
    // Without an option the channel name is dropped and the child gets its arguments unchanged.
    if (!start.channelOption.empty()) {
        out.push_back(start.channelOption);
        out.push_back(channelName);
    }
    return out;
}

// On POSIX the request is written before the child starts, so nothing empties the pipe meanwhile
// and a longer write could block for ever. A request of exactly pipeBytes is accepted.
void requireRequestFits(const ChildStart& start, std::size_t pipeBytes) {
    if (start.request.size() > pipeBytes)
        throw std::runtime_error(fmt::format("a child's request of {} bytes does not fit its pipe",
                                             start.request.size()));
}

std::string endingText(const ChildEnding& ending) {
    // One overload for each ending and no catch-all: a new alternative in ChildEnding does not
    // compile until it has its text here.
    struct Text {
        std::string operator()(const ending::Exited& e) const {
            return fmt::format("exit status {}", e.status);
        }
        std::string operator()(const ending::Crashed& c) const { return crashText(c); }
        std::string operator()(const ending::TimedOut&) const {
            return "killed after its time limit";
        }
        std::string operator()(const ending::OverMemory& o) const {
            return fmt::format("killed for using more than {} MiB", o.boundBytes >> 20);
        }
        std::string operator()(const ending::Lost&) const {
            return "its supervisor ended without its report";
        }
    };
    return std::visit(Text{}, ending);
}

std::optional<std::chrono::milliseconds> waitBound(
    std::optional<std::chrono::steady_clock::time_point> deadline, bool watchingMemory) {
    std::optional<std::chrono::milliseconds> bound;
    if (deadline) {
        const double left =
            std::chrono::duration<double, std::milli>(*deadline - std::chrono::steady_clock::now())
                .count();
        // Rounded up, so 0.4 ms left waits 1 ms instead of spinning on waits of 0. A deadline
        // already passed gives 0, not a negative wait.
        bound = std::chrono::milliseconds(static_cast<long long>(std::max(std::ceil(left), 0.0)));
    }
    // With 250 ms left the wait is 10 ms, with 4 ms left it is 4, and without a deadline it is the
    // tick.
    if (watchingMemory) bound = bound ? std::min(*bound, kMemoryTick) : kMemoryTick;
    return bound;
}

std::optional<std::chrono::steady_clock::time_point> deadlineAfter(double seconds) {
    // No check runs for a year: a longer limit is none.
    constexpr double kNoLimit = 365.0 * 24 * 3600;
    // Written as a negation so that NaN also means no limit. Returning here also keeps infinity
    // out of the cast below, which could not represent it.
    if (!(seconds < kNoLimit)) return std::nullopt;
    using Clock = std::chrono::steady_clock;
    // Zero or negative seconds give a deadline that has already been reached.
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace host::validate
