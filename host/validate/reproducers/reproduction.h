#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scenario/scenario.h"

namespace host::validate {

// A host call made to throw, placed as the scenario's `fail` command places
// it: the nth call of the operation from the start of that command on
// (command -1 is the load before the first command, the number of commands
// the unload after the last).
struct PlacedFault {
    std::string operation;
    int command = 0;
    int nth = 1;
};

// What a failed check played, for a scenario file that shows the failure
// again: the commands, the fault if one was injected, what was expected and
// what came, and a judge that plays a variation and tells how the same
// failure shows there, if it still does.
struct Reproduction {
    // Expect lines for the command at `command`: the lines it should write,
    // and where the game it leaves is what differs, the line of a `status`
    // after it.
    struct Expected {
        std::size_t command = 0;
        std::vector<std::string> lines{};
        std::optional<std::string> status = std::nullopt;
    };
    struct Shown {
        std::string expected;
        std::string came;
        std::optional<Expected> expect = std::nullopt;
    };

    std::string played{};  // which scenario: a name of the set, "cycle 3 (seed 1)"
    std::vector<Command> commands{};
    std::optional<PlacedFault> fault{};
    std::string expected{};
    std::string came{};
    std::function<std::optional<Shown>(const std::vector<Command>&,
                                       const std::optional<PlacedFault>&)>
        shows{};
    // Where play checks the failure itself; the other checks' failures show
    // as a broken promise of play's own.
    std::optional<Expected> expect = std::nullopt;
};

}  // namespace host::validate
