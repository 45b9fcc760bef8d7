/*
 * Writes a random match as scenario text and parses it.
 */
#include "validate/checks/zanquil/short_match.h"

#include <string>

#include <fmt/format.h>

#include "profile/profile.h"

namespace host::zanquil {

Scenario shortMatch(std::mt19937& random) {
    std::string text = fmt::format("set {} 1\nset {} {}\nset {} 3\nstart\n", zanquil::kEnable,
                                   zanquil::kOvertime, random() % 2, zanquil::kScoreToWin);
    // Eight goals over two sides give one side at least four, past the 3 needed to win.
    for (int goal = 0; goal < 8; ++goal) text += fmt::format("spawn\ngoal {}\n", random() % 2);
    return parseScenarioText(text, "cycle");
}

}  // namespace host::zanquil
