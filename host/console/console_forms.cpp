/*
 * Keeps the table of the console's own forms and builds the help text from it together with the
 * scenario language's commands. Both helpLines overloads go through entries, which merges the two
 * sources with the commands first, so the list and a single command's help agree.
 */
#include "console/console_forms.h"

#include <algorithm>

#include <fmt/format.h>

#include "pluginsdk/quoted.h"
#include "scenario/scenario.h"

namespace host {

namespace {

constexpr ConsoleForm kForms[] = {kSetVariableForm, kShowVariableForm, kHelpForm, kQuitForm,
                                  kExitForm};

struct Entry {
    std::string shown;  // the word, or the usage of a form without one
    std::string usage;
    std::string summary;
};

std::vector<Entry> entries() {
    std::vector<Entry> all;
    for (const CommandSyntax& c : commandSyntax()) all.push_back({c.word, c.usage, c.summary});
    // The two variable forms have a null word, from which a std::string must not be built; their
    // usage stands in for it.
    for (const ConsoleForm& f : kForms)
        all.push_back({f.word ? f.word : f.usage, f.usage, f.summary});
    return all;
}

}  // namespace

std::span<const ConsoleForm> consoleForms() {
    return kForms;
}

const ConsoleForm* leaveForm(std::string_view word) {
    // Only forms with a word may join this list, as the comparison reads it as a string.
    for (const ConsoleForm* form : {&kQuitForm, &kExitForm})
        if (word == form->word) return form;
    return nullptr;
}

std::string variableUsage(std::string_view name) {
    return shown(name) + " [VALUE]";
}

std::vector<std::string> helpLines() {
    const auto all = entries();
    std::size_t width = 0;
    for (const Entry& e : all) width = std::max(width, e.shown.size());
    std::vector<std::string> lines{"commands, one a line ('#' starts a comment):"};
    for (const Entry& e : all)
        lines.push_back(fmt::format("  {:<{}}  {}", e.shown, width, e.summary));
    lines.push_back("'help COMMAND' shows a command's usage.");
    return lines;
}

std::vector<std::string> helpLines(std::string_view word) {
    for (const Entry& e : entries())
        if (e.shown == word) return {"usage: " + e.usage, "  " + e.summary};
    return {};
}

}  // namespace host
