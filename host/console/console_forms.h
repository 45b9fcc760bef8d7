#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The console's own forms beside the scenario language, and help over both.
namespace host {

struct ConsoleForm {
    const char* word;  // nullptr for the forms that start with a variable's name
    const char* usage;
    const char* summary;
};

std::span<const ConsoleForm> consoleForms();

// The lines `help` prints: every command and form, a line each.
std::vector<std::string> helpLines();
// The lines `help WORD` prints, or nothing when WORD is no command.
std::vector<std::string> helpLines(std::string_view word);

}  // namespace host
