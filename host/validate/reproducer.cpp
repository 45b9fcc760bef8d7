/*
 * Turns a failed check's commands into a scenario file that shows the failure again.
 * writeReproducer has shrink drop the commands the failure can do without, as judged by the
 * reproduction's own shows, and writes what reproducerText makes of the rest. A fault's place is
 * an index into the commands, so it has to move whenever an earlier command goes.
 */
#include "reproducer.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

namespace host::validate {

namespace {

// The fault's place once command `dropped` is gone.
std::optional<PlacedFault> without(std::optional<PlacedFault> fault, int dropped) {
    // A fault at 3 moves to 2 when command 1 goes and stays when command 5 goes; the load's -1 is
    // never above an index, so it never moves.
    if (fault && fault->command > dropped) --fault->command;
    return fault;
}

// Every line of body gets its own '#', so no part of a text with several lines can be read as a
// command.
void commentLines(std::string& text, std::string_view label, std::string_view body) {
    std::size_t start = 0;
    bool first = true;
    // The <= lets an empty body still write its label line.
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find('\n', start), body.size());
        std::string line(body.substr(start, end - start));
        for (char& c : line)
            if (c == '\r') c = ' ';
        text += first ? fmt::format("# {}: {}\n", label, line) : fmt::format("#   {}\n", line);
        first = false;
        start = end + 1;
    }
}

std::string failCommand(const PlacedFault& fault) {
    return fmt::format("fail {} {}", fault.operation, fault.nth);
}

}  // namespace

Reproduction shrink(Reproduction r) {
    // Without a judge no variation can be tried, so the commands stay as they are.
    if (!r.shows) return r;
    // Passes repeat until one drops nothing, since a command needed earlier may be free to go once
    // others have gone.
    for (bool dropped = true; dropped;) {
        dropped = false;
        // Going from the last down keeps the indexes still to visit valid after an erase. The cast
        // comes before the subtraction, so no commands gives -1 and no pass.
        for (int i = static_cast<int>(r.commands.size()) - 1; i >= 0; --i) {
            // Without its own command the fault would land on the one that follows.
            if (r.fault && r.fault->command == i) continue;
            std::vector<Command> fewer = r.commands;
            fewer.erase(fewer.begin() + i);
            std::optional<PlacedFault> fault = without(r.fault, i);
            if (!r.shows(fewer, fault)) continue;
            r.commands = std::move(fewer);
            r.fault = std::move(fault);
            dropped = true;
        }
    }
    return r;
}

std::string reproducerText(std::string_view check, const std::filesystem::path& module,
                           const std::filesystem::path& file, const Reproduction& r,
                           std::size_t commandsBefore) {
    std::string text;
    commentLines(text, "check", fmt::format("{} failed on {}", check, module.string()));
    commentLines(text, "played", r.played);
    commentLines(text, "expected", r.expected);
    commentLines(text, "came", r.came);
    commentLines(text, "shrunk",
                 fmt::format("from {} commands to {}, the fewest that still show it",
                             commandsBefore, r.commands.size()));
    commentLines(
        text, "play it",
        fmt::format("zanquil-host play --trace --module {} {}", module.string(), file.string()));
    // A fault of the load needs a load of its own after the one at the start.
    if (r.fault && r.fault->command < 0) text += "unload\n" + failCommand(*r.fault) + "\nload\n";
    for (std::size_t i = 0; i < r.commands.size(); ++i) {
        if (r.fault && r.fault->command == static_cast<int>(i))
            text += failCommand(*r.fault) + '\n';
        text += r.commands[i].text + '\n';
    }
    // An index past the last command means the unload at the end, so the fail line closes the
    // file.
    if (r.fault && r.fault->command >= static_cast<int>(r.commands.size()))
        text += failCommand(*r.fault) + '\n';
    return text;
}

std::filesystem::path writeReproducer(const std::filesystem::path& dir, std::string_view check,
                                      const std::filesystem::path& module, Reproduction r) {
    const std::size_t before = r.commands.size();
    r = shrink(std::move(r));
    std::filesystem::path file = dir / (std::string(check) + ".match");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << reproducerText(check, module, file, r, before);
    out.close();
    // Tested after the close, which flushes, so a failed open, write or flush all end here.
    if (!out)
        throw std::runtime_error(
            fmt::format("cannot write {}: {}", file.string(), std::strerror(errno)));
    return file;
}

}  // namespace host::validate
