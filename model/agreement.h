#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "model/rules_model.h"
#include "model/sequence.h"
#include "pluginsdk/game_state.h"

// Plays a sequence through the real module in the simulated host and
// through the model side by side, and compares them after every step: the
// lines the world received (trace lines included), both scores, the game's
// phase, and that every wrapper the plugin obtained was released.
namespace model {

struct Mismatch {
    std::size_t step;  // index of the first step at which the two differ
    std::string what;  // what differs, expected against actual
};

// Whether the game the module leaves is the one the model does: both
// scores and the phase.
bool leavesSameGame(const RulesModel& m, const host::GameState& g);

// The first step at which module and model disagree, if any. Throws
// host::LoadError when the module cannot be loaded.
std::optional<Mismatch> firstMismatch(const Sequence& steps, const std::filesystem::path& module);

// A short sequence that still disagrees: the prefix up to the first
// mismatch, then with every earlier step dropped that is not needed for
// some mismatch to remain at its end.
Sequence shrink(const Sequence& steps, const std::filesystem::path& module);

// The report for a sequence that disagrees: what differs, and the shortened
// sequence as scenario text.
std::string describe(const std::string& origin, const Sequence& steps,
                     const std::filesystem::path& module);

}  // namespace model
