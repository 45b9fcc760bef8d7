#include "scenario/set_names.h"

#include <algorithm>
#include <utility>

namespace host {

void SetNames::note(const Command& command) {
    if (command.op == Command::Op::set) lines_[command.variable].push_back(command.line);
}

std::string SetNames::unregistered(const std::string& scenario,
                                   const ConsoleRegistry& registry) const {
    std::vector<std::pair<int, std::string>> wrong;
    for (const auto& [name, lines] : lines_) {
        const std::string why = registry.unregistered(name);
        if (why.empty()) continue;
        for (const int line : lines) wrong.emplace_back(line, why);
    }
    std::sort(wrong.begin(), wrong.end());
    const Scenario named{scenario, {}};
    std::string text;
    for (std::size_t i = 0; i < wrong.size() && i < kShownMistakes; ++i) {
        if (!text.empty()) text += '\n';
        text += named.where(wrong[i].first, wrong[i].second);
    }
    if (wrong.size() > kShownMistakes) {
        text += '\n';
        text += scenario;
        text +=
            ": " + std::to_string(wrong.size() - kShownMistakes) + " more wrong lines not shown";
    }
    return text;
}

}  // namespace host
