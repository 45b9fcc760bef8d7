#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "loader/opened_module.h"
#include "loader/plugin_session.h"
#include "scenario/scenario.h"

// Runs of scenario commands played against a module and against the
// reference model side by side. The module file is opened once; each run
// has a fresh game and a fresh plugin object of its own, loaded the way the
// host loads it, so that no run sees what another left.
namespace host::validate {

// Where module and model part: the command, and what each wrote for it
// (the console, chat, game and host lines, no trace lines) or how the game
// they leave differs.
struct Parting {
    std::size_t command = 0;
    std::vector<std::string> expected;
    std::vector<std::string> came;
    std::string what;  // one line
    // The model's status line, when the game they leave is what differs.
    std::optional<std::string> status = std::nullopt;
};

class RulesPlayer {
public:
    // Throws LoadError when the module cannot be opened.
    explicit RulesPlayer(const std::filesystem::path& module);
    RulesPlayer(const RulesPlayer&) = delete;
    RulesPlayer& operator=(const RulesPlayer&) = delete;
    ~RulesPlayer();

    // The first command at which they part, if any. The model plays the
    // first `knownPrefix` commands once for every run that begins with the
    // same ones (the very same commands, not equal ones), as the runs from
    // one start do. Throws std::runtime_error when getPlugin or onLoad fails.
    std::optional<Parting> play(std::span<const Command* const> commands,
                                std::size_t knownPrefix = 0);

private:
    // The model over a prefix: the lines of each command, the model after it.
    struct Known;
    const Known& known(std::span<const Command* const> prefix);

    OpenedModule module_;
    std::vector<Known> known_;
    std::vector<std::string> lines_;  // what the module wrote for a command
};

}  // namespace host::validate
