#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Tab completion in the console, as a pure function of the line typed so
// far and the names the world holds now.
namespace host {

struct CompletionWords {
    std::vector<std::string> consoleVariables;  // registered, by name
    std::vector<std::string> operations;        // the operations `fail` takes
    std::vector<std::string> boolVariables;     // those bounded from 0 to 1: they take 0 or 1
    std::array<std::string, 2> scores;          // both sides' scores now, as `score` takes them
};

// Every word that fits where the line's last word is being typed (a blank at
// the end starts a new word): whole words, sorted, each once.
std::vector<std::string> completionCandidates(std::string_view lineSoFar,
                                              const CompletionWords& words);

// What Tab does: insert the rest of the only word that fits and a blank, or
// the start all fitting words share; when that adds nothing, list them.
struct Completion {
    std::string insert;
    std::vector<std::string> listed;
};
Completion complete(std::string_view lineSoFar, const CompletionWords& words);

// Listed words as lines for a terminal `width` columns wide: in columns as
// wide as the longest word, two blanks apart, filled down and then across,
// as many as fit (at least one); no line ends in blanks.
std::vector<std::string> inColumns(const std::vector<std::string>& words, std::size_t width);

}  // namespace host
