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

// Each form's word and usage are spelled here alone: help lists them, and
// the console's messages and completion take them from here.
inline constexpr ConsoleForm kSetVariableForm{
    nullptr, "NAME VALUE", "set the console variable NAME, as set NAME VALUE does"};
inline constexpr ConsoleForm kShowVariableForm{
    nullptr, "NAME", "show the console variable NAME: its value, description, default and bounds"};
inline constexpr ConsoleForm kHelpForm{
    "help", "help [COMMAND|NAME]",
    "list the commands, or show one command's usage or one console variable"};
inline constexpr ConsoleForm kQuitForm{"quit", "quit",
                                       "unload the module and leave, as the end of input does"};
inline constexpr ConsoleForm kExitForm{"exit", "exit", "the same as quit"};

// Every form, in the order help lists them.
std::span<const ConsoleForm> consoleForms();

// quit or exit, or nullptr for any other word.
const ConsoleForm* leaveForm(std::string_view word);

// The usage a message gives for the forms that start with the variable's
// name: both forms at once, with that name.
std::string variableUsage(std::string_view name);

// The lines `help` prints: every command and form, a line each.
std::vector<std::string> helpLines();
// The lines `help WORD` prints, or nothing when WORD is no command.
std::vector<std::string> helpLines(std::string_view word);

}  // namespace host
