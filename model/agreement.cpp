/*
 * Drives the real module and the rules model through the same steps and reports where they part.
 * Each comparison run loads the module into a new world and starts a new model, then feeds both
 * one parsed command at a time, so state carries over between steps but not between runs.
 * Shrinking is built on that: it replays ever shorter candidates from the start and keeps those
 * that still disagree.
 */
#include "model/agreement.h"

#include <algorithm>

#include <fmt/format.h>

#include "model/rules_model.h"
#include "pluginsdk/transcript.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"
#include "scenario/scenario.h"
#include "scenario/scenario_runner.h"

namespace model {

namespace {

host::Command parseStep(const std::string& text, std::size_t index) {
    const host::Scenario s = host::parseScenarioText(text, "sequence");
    // A step must parse to exactly one command, or a mismatch could not be pinned to a single step
    // index.
    if (s.commands.size() != 1)
        throw std::invalid_argument(fmt::format("step {} '{}' is not one command", index, text));
    return s.commands.front();
}

// Where two line lists part: the count that agree, then a few lines of each.
std::string divergence(const std::vector<std::string>& model,
                       const std::vector<std::string>& module) {
    // Given both ends, mismatch stops at the shorter list's end, so a list that is a prefix of the
    // other parts where it runs out.
    const auto [m, a] = std::mismatch(model.begin(), model.end(), module.begin(), module.end());
    const auto rest = [](auto from, auto end) {
        constexpr std::ptrdiff_t kShown = 6;
        if (from == end) return std::string("    (no more lines)\n");
        std::string out;
        for (auto it = from; it != end && it - from < kShown; ++it) out += "    " + *it + "\n";
        // With 9 lines left, 6 are shown and "... 3 more" follows.
        if (end - from > kShown) out += fmt::format("    ... {} more\n", end - from - kShown);
        return out;
    };
    return fmt::format("lines differ after {} that agree\n  model:\n{}  module:\n{}",
                       m - model.begin(), rest(m, model.end()), rest(a, module.end()));
}

// The module loaded into a world whose every line is kept.
class RealSide {
public:
    explicit RealSide(const std::filesystem::path& module) : runner_(world_, module) {
        // The model names each host call, not what passed through it.
        world_.setSink([this](const std::string& line) {
            lines_.push_back(host::isTrace(line) ? "trace: " + host::traceOperation(line) : line);
        });
        // The sink and tracing are in place before the load, and what the load printed is then
        // dropped, since the model has no lines for it. The sink captures this, so the object must
        // stay where it was built.
        world_.setTracing(true);
        runner_.load();
        lines_.clear();
    }

    std::vector<std::string> play(const host::Command& c) {
        lines_.clear();
        try {
            runner_.play(host::Scenario{"sequence", {c}}, false);
        } catch (const host::ScenarioError&) {
            // The model pushes the same marker for a command it refuses, so a refusal on both
            // sides compares as agreement.
            lines_.push_back(kRefused);
        }
        return std::move(lines_);
    }

    const host::World& world() const { return world_; }

private:
    // Members are destroyed in reverse order, so the runner goes first, while the world it refers
    // to and the lines the sink writes to still exist.
    host::World world_{host::zanquil::kMarker};
    std::vector<std::string> lines_;
    host::ScenarioRunner runner_;
};

std::optional<std::string> compare(const std::vector<std::string>& expected,
                                   const std::vector<std::string>& actual, const RulesModel& m,
                                   const host::World& w) {
    // Lines are compared first because they show the most; the game state and then the wrappers
    // are looked at only when the lines agree.
    if (expected != actual) return divergence(expected, actual);
    const host::GameState& g = w.gameState();
    if (!leavesSameGame(m, g)) {
        return fmt::format("the game differs: model {}:{} {}, module {}:{} {}", m.score(0),
                           m.score(1), host::phaseName(m.phase()), g.score(0), g.score(1),
                           host::phaseName(g.phase()));
    }
    if (w.liveWrappers() != 0)
        return fmt::format("{} wrapper(s) still alive after the step", w.liveWrappers());
    return std::nullopt;
}

}  // namespace

bool leavesSameGame(const RulesModel& m, const host::GameState& g) {
    return m.score(0) == g.score(0) && m.score(1) == g.score(1) && m.phase() == g.phase();
}

std::optional<Mismatch> firstMismatch(const Sequence& steps, const std::filesystem::path& module) {
    RealSide real(module);
    RulesModel rules;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const host::Command c = parseStep(steps[i], i);
        // The model must have applied the step before the comparison, which reads its scores and
        // phase as well as its lines.
        const auto expected = rules.apply(c);
        const auto actual = real.play(c);
        if (auto what = compare(expected, actual, rules, real.world())) return Mismatch{i, *what};
    }
    return std::nullopt;
}

Sequence shrink(const Sequence& steps, const std::filesystem::path& module) {
    const auto first = firstMismatch(steps, module);
    if (!first) return steps;
    // The index is inclusive: last = 2 keeps three steps.
    const auto upTo = [](const Sequence& s, std::size_t last) {
        return Sequence(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    };
    Sequence kept = upTo(steps, first->step);
    // Drop runs of earlier steps, halving the run length down to one step,
    // whenever what remains still disagrees; it is then cut after its first
    // disagreeing step.
    for (std::size_t run = kept.size() / 2; run > 0; run /= 2) {
        // The bound keeps the final step, the one that disagrees, out of every removal.
        for (std::size_t at = 0; at + 1 < kept.size();) {
            // The last run may be shorter: with 5 steps, at = 3 and run = 2, end is 4 and only
            // step 3 is dropped.
            const std::size_t end = std::min(at + run, kept.size() - 1);
            Sequence trial = kept;
            trial.erase(trial.begin() + static_cast<std::ptrdiff_t>(at),
                        trial.begin() + static_cast<std::ptrdiff_t>(end));
            if (const auto m = firstMismatch(trial, module)) {
                // The position stays put, as the steps after the dropped run have moved into its
                // place. The mismatch kept may differ from the one found first.
                kept = upTo(trial, m->step);
            } else {
                at = end;
            }
        }
    }
    return kept;
}

std::string describe(const std::string& origin, const Sequence& steps,
                     const std::filesystem::path& module) {
    const auto first = firstMismatch(steps, module);
    if (!first) return origin + ": module and model agree";
    const Sequence shortest = shrink(steps, module);
    // The shortened sequence is played again because its mismatch need not read like the first
    // one.
    const auto last = firstMismatch(shortest, module);
    return fmt::format(
        "{}: module and model disagree at step {} of {} ('{}').\n"
        "This {}-step sequence shows it at its last step; replay it with\n"
        "zanquil-host play --trace -\n{}at its last step: {}",
        origin, first->step + 1, steps.size(), steps[first->step], shortest.size(),
        scenarioText(shortest), last ? last->what : "(no longer disagrees)");
}

}  // namespace model
