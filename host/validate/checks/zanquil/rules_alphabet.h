#pragma once

#include <span>
#include <string_view>

// What the rules check plays: the commands it strings together, and the
// games it starts them from. Each is a line of the scenario language, so a
// failing sequence is a scenario as it stands.
namespace host::zanquil {

// One command of the alphabet, with the path of the rules it is there for.
struct RulesSymbol {
    std::string_view line;
    std::string_view why;
};

// A game as it stands when the sequences begin: a name for the reports and
// the commands that set it up after the load.
struct RulesStart {
    std::string_view name;
    std::span<const std::string_view> setup;
};

std::span<const RulesSymbol> rulesAlphabet();
std::span<const RulesStart> rulesStarts();

}  // namespace host::zanquil
