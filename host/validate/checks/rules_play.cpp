/*
 * Plays a run of commands against the module in a new world with a new plugin object, and stops at
 * the first command where its lines or the game it leaves differ from the model's. The module
 * plays every command each time, while the model's results for a shared prefix are worked out
 * once, kept in known_ and read back by later runs. The line buffer and that store belong to the
 * player, so one player must not play two runs at once.
 */
#include "validate/checks/rules_play.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "model/agreement.h"
#include "model/rules_model.h"
#include "pluginsdk/quoted.h"
#include "pluginsdk/transcript.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"
#include "scenario/scenario_runner.h"

namespace host::validate {

namespace {

// A fresh plugin object started in a world as the host starts one, and
// stopped when it goes. What the unload throws is the unload check's
// business, not this one's: the session's end drops it.
class StartedPlugin {
public:
    // If onLoad fails and raise throws, session_ is already a complete member, so its destructor
    // still runs.
    StartedPlugin(const OpenedModule& module, World& world) : session_(module, world) {
        if (!session_.take()) throw std::runtime_error("getPlugin gave no plugin object");
        session_.fillHandles();
        PluginSession::raise("onLoad", session_.onLoad());
    }

private:
    PluginSession session_;
};

std::string partingLines(const std::vector<std::string>& expected,
                         const std::vector<std::string>& came) {
    // The form with both ends stops at the shorter list. For a model that writes a, b and a module
    // that writes only a, the text says that 1 line agrees, the model writes b and the module has
    // no more lines.
    const auto [e, c] = std::mismatch(expected.begin(), expected.end(), came.begin(), came.end());
    const auto shown = [](auto it, auto end) {
        return it == end ? std::string("no more lines") : host::quoted(*it);
    };
    return fmt::format("after {} lines that agree, the model writes {}, the module {}",
                       e - expected.begin(), shown(e, expected.end()), shown(c, came.end()));
}

std::optional<std::string> gameDiffers(const model::RulesModel& m, const GameState& g) {
    if (model::leavesSameGame(m, g)) return std::nullopt;
    return fmt::format("the game differs: the model leaves it at {}:{} {}, the module at {}:{} {}",
                       m.score(0), m.score(1), phaseName(m.phase()), g.score(0), g.score(1),
                       phaseName(g.phase()));
}

}  // namespace

// steps[i] belongs to commands[i]. The commands are matched by address, so those a caller passes
// as a prefix must stay alive and unchanged for as long as the player is used.
struct RulesPlayer::Known {
    struct Step {
        std::vector<std::string> lines;
        model::RulesModel model;
    };
    std::vector<const Command*> commands;
    std::vector<Step> steps;
};

RulesPlayer::RulesPlayer(const std::filesystem::path& module) : module_(module) {}

// Defined here because destroying known_ needs the complete Known, which the header only declares.
RulesPlayer::~RulesPlayer() = default;

const RulesPlayer::Known& RulesPlayer::known(std::span<const Command* const> prefix) {
    for (const Known& k : known_)
        if (std::ranges::equal(k.commands, prefix)) return k;
    Known k{{prefix.begin(), prefix.end()}, {}};
    model::RulesModel rules(false);
    for (const Command* c : prefix) {
        std::vector<std::string> lines = rules.apply(*c);
        k.steps.push_back({std::move(lines), rules});
    }
    // A later call may grow the vector and move its elements, so the returned reference holds only
    // until the next known(); play() calls it once per run.
    return known_.emplace_back(std::move(k));
}

std::optional<Parting> RulesPlayer::play(std::span<const Command* const> commands,
                                         std::size_t knownPrefix) {
    World world{zanquil::kMarker};
    // Kept from run to run, so that its room is made once.
    std::vector<std::string>& lines = lines_;
    world.setSink([&lines](const std::string& line) { lines.push_back(line); });
    StartedPlugin plugin(module_, world);
    // The runner plays the commands as play does. It is given no module file:
    // the model refuses load and unload before the runner could meet one.
    ScenarioRunner runner(world, {});
    const Scenario scenario{"rules", {}};
    // Clamped because first() on a span requires a count no larger than its size.
    knownPrefix = std::min(knownPrefix, commands.size());
    const Known* prefix = knownPrefix > 0 ? &known(commands.first(knownPrefix)) : nullptr;
    std::optional<model::RulesModel> rules;
    if (!prefix) rules.emplace(false);
    std::vector<std::string> own;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const Command& c = *commands[i];
        if (i < knownPrefix) {
            // The stored model is copied at the last prefix command, and only if more follow. With
            // a prefix of 2 in 5 commands, i = 0 and 1 read stored steps, the copy is made at i =
            // 1, and i = 2 to 4 apply to it.
            if (i + 1 == knownPrefix && i + 1 < commands.size())
                rules.emplace(prefix->steps[i].model);
        } else {
            own = rules->apply(c);
        }
        const std::vector<std::string>& expected = i < knownPrefix ? prefix->steps[i].lines : own;
        const model::RulesModel& now = i < knownPrefix ? prefix->steps[i].model : *rules;
        // Drops what the load or the previous command wrote, so that only this command's lines are
        // compared.
        lines.clear();
        try {
            runner.run(scenario, c, false);
        } catch (const ScenarioError&) {
            // A refusal becomes a line like any other, so the run goes on if the model refused the
            // command too.
            lines.push_back(model::kRefused);
        }
        if (expected != lines) {
            // Built before lines is moved into the result, since it still has to read them.
            std::string what = partingLines(expected, lines);
            return Parting{i, expected, std::move(lines), std::move(what)};
        }
        // Looked at only once the lines agree, so a Parting with a status always means that the
        // game differs.
        if (auto game = gameDiffers(now, world.gameState()))
            return Parting{i, expected, std::move(lines), std::move(*game),
                           statusLine(now.score(0), now.score(1), phaseName(now.phase()))};
    }
    return std::nullopt;
}

}  // namespace host::validate
