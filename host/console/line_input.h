#pragma once

#include <memory>
#include <optional>
#include <string>

namespace host {

// Where the console's lines come from.
class LineInput {
public:
    virtual ~LineInput() = default;
    // The next line without its line end, or nothing at the end of input.
    // Throws ScenarioError when the input cannot be read.
    virtual std::optional<std::string> next() = 0;
};

// What the console shows on a terminal before each line.
inline constexpr const char* kPrompt = "zanquil> ";

// Standard input, as much as is there at a time, so that each line runs as
// soon as it arrives. From a terminal with the prompt before each line;
// otherwise as bytes (on Windows too), with no prompt.
std::unique_ptr<LineInput> plainInput(bool terminal);

}  // namespace host
