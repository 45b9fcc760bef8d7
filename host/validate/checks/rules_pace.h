#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// Whether a run of rules can end within the time its process has: judged
// once, from the pace of its first second, so that a run too deep for
// --check-timeout says so then and not when it is killed.
namespace host::validate {

// What the run is: its sequences, what they cost in all (in the units the
// caller counts, which grow with a sequence's length), and how many
// processes share them.
struct RulesWork {
    std::uint64_t sequences;
    int depth;
    double units;
    unsigned shards;
};

class RulesPace {
public:
    RulesPace(double timeoutSeconds, const RulesWork& work);

    // After each sequence, this process's units and sequences so far: what
    // to fail with, once, when the first second shows it cannot finish.
    std::optional<std::string> after(double units, std::uint64_t played);

private:
    using Clock = std::chrono::steady_clock;
    double timeoutSeconds_;
    RulesWork work_;
    Clock::time_point start_ = Clock::now();
    std::uint32_t untilLook_ = 0;
    bool judged_ = false;
};

}  // namespace host::validate
