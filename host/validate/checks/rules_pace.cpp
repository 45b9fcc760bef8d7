#include "validate/checks/rules_pace.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace host::validate {

namespace {

// The pace is judged after the first second, or sooner when the run has
// less than a few seconds in all.
constexpr double kFirstSecond = 1.0;
constexpr double kShareOfTimeout = 0.25;
// The clock is read every so many sequences, a few hundred times a second.
constexpr std::uint32_t kLookEvery = 256;
// What the timeout to suggest leaves for a busier machine than this one.
constexpr double kLeeway = 1.25;

}  // namespace

RulesPace::RulesPace(double timeoutSeconds, const RulesWork& work)
    : timeoutSeconds_(timeoutSeconds), work_(work) {}

std::optional<std::string> RulesPace::after(double units, std::uint64_t played) {
    if (judged_ || untilLook_-- > 0) return std::nullopt;
    untilLook_ = kLookEvery;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    if (elapsed < std::min(kFirstSecond, timeoutSeconds_ * kShareOfTimeout)) return std::nullopt;
    judged_ = true;
    // The shards take their sequences in turn, so each has about its share.
    const double share = work_.units / work_.shards;
    const double expected = elapsed * share / units;
    if (expected <= timeoutSeconds_) return std::nullopt;
    const double perSecond = static_cast<double>(played) * work_.shards / elapsed;
    const double enough = std::ceil(expected * kLeeway / 10) * 10;
    return fmt::format(
        "cannot finish within --check-timeout {:g}: {} sequences of up to {} commands take about "
        "{:.0f} s at the pace of the first {:.1f} s ({:.0f} a second{}); --check-timeout {:g} lets "
        "it finish",
        timeoutSeconds_, work_.sequences, work_.depth, expected, elapsed, perSecond,
        work_.shards > 1 ? fmt::format(" in {} processes", work_.shards) : "", enough);
}

}  // namespace host::validate
