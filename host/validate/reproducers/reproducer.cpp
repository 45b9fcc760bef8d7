#include "validate/reproducers/reproducer.h"

#include "validate/reproducers/replacing_file.h"
#include "validate/reproducers/unix_paths.h"

#include <fmt/format.h>

#include "pluginsdk/quoted.h"

namespace host::validate {

namespace {

// The fault's place once command `dropped` is gone.
std::optional<PlacedFault> without(std::optional<PlacedFault> fault, int dropped) {
    if (fault && fault->command > dropped) --fault->command;
    return fault;
}

void commentLines(std::string& text, std::string_view label, std::string_view body) {
    std::size_t start = 0;
    bool first = true;
    while (start <= body.size()) {
        const std::size_t end = std::min(body.find('\n', start), body.size());
        // What the module wrote is in it: escaped, as every output shows it.
        const std::string line = shownWhole(body.substr(start, end - start));
        text += first ? fmt::format("# {}: {}\n", label, line) : fmt::format("#   {}\n", line);
        first = false;
        start = end + 1;
    }
}

// A word a POSIX shell takes as it stands: in single quotes, each one in
// it put in the shell's only way.
std::string posixQuoted(std::string_view word) {
    std::string out(1, '\'');
    for (const char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    out += '\'';
    return out;
}

std::string expectLines(const Reproduction::Expected& expected) {
    if (expected.lines.empty()) return fmt::format("expect {}\n", kExpectNothing);
    std::string text;
    // As play prints them: escaped.
    for (const std::string& line : expected.lines) text += "expect " + shownWhole(line) + '\n';
    if (expected.status) text += "status\nexpect " + shownWhole(*expected.status) + '\n';
    return text;
}

// The same for the platform's shell: cmd on Windows, in double quotes,
// which no Windows path holds.
std::string shellQuoted(std::string_view word) {
#if defined(_WIN32)
    std::string out(1, '"');
    out += word;
    out += '"';
    return out;
#else
    return posixQuoted(word);
#endif
}

std::string wholePath(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(path, error);
    return (error ? path : whole).string();
}

// The lines that play the file from any folder: every path absolute and
// quoted; under Wine also the one a Unix shell runs, through the launcher.
void playLines(std::string& text, std::string_view program, const std::filesystem::path& module,
               const std::filesystem::path& file) {
    // A bare name is the one the shell finds on its search path.
    const std::filesystem::path started(program);
    const std::string programPath =
        started.has_parent_path() ? wholePath(started) : started.string();
    const std::string modulePath = wholePath(module), filePath = wholePath(file);
    commentLines(text, "play it",
                 fmt::format("{} play --trace --module {} {}", shellQuoted(programPath),
                             shellQuoted(modulePath), shellQuoted(filePath)));
    const std::optional<std::string> launcher = wineLauncher();
    if (!launcher) return;
    const auto unixProgram = unixPathUnderWine(programPath);
    const auto unixModule = unixPathUnderWine(modulePath);
    const auto unixFile = unixPathUnderWine(filePath);
    if (!unixProgram || !unixModule || !unixFile) return;
    commentLines(
        text, "play it from the Unix shell",
        fmt::format("{} {} play --trace --module {} {}", posixQuoted(*launcher),
                    posixQuoted(*unixProgram), posixQuoted(*unixModule), posixQuoted(*unixFile)));
}

std::string failCommand(const PlacedFault& fault) {
    return fmt::format("fail {} {}", fault.operation, fault.nth);
}

}  // namespace

Reproduction shrink(Reproduction r) {
    if (!r.shows) return r;
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (int i = static_cast<int>(r.commands.size()) - 1; i >= 0; --i) {
            if (r.fault && r.fault->command == i) continue;
            std::vector<Command> fewer = r.commands;
            fewer.erase(fewer.begin() + i);
            std::optional<PlacedFault> fault = without(r.fault, i);
            std::optional<Reproduction::Shown> shown = r.shows(fewer, fault);
            if (!shown) continue;
            // What the file says came is what its own commands show.
            r.expected = std::move(shown->expected);
            r.came = std::move(shown->came);
            r.expect = std::move(shown->expect);
            r.commands = std::move(fewer);
            r.fault = std::move(fault);
            dropped = true;
        }
    }
    return r;
}

std::string reproducerText(std::string_view check, const std::filesystem::path& module,
                           const std::filesystem::path& file, const Reproduction& r,
                           std::size_t commandsBefore, std::string_view program) {
    std::string text;
    commentLines(text, "check", fmt::format("{} failed on {}", check, module.string()));
    commentLines(text, "played", r.played);
    commentLines(text, "expected", r.expected);
    commentLines(text, "came", r.came);
    commentLines(text, "shrunk",
                 fmt::format("from {} commands to {}, the fewest that still show it",
                             commandsBefore, r.commands.size()));
    playLines(text, program, module, file);
    // A fault of the load needs a load of its own after the one at the start.
    if (r.fault && r.fault->command < 0) text += "unload\n" + failCommand(*r.fault) + "\nload\n";
    for (std::size_t i = 0; i < r.commands.size(); ++i) {
        if (r.fault && r.fault->command == static_cast<int>(i))
            text += failCommand(*r.fault) + '\n';
        text += r.commands[i].text + '\n';
        if (r.expect && r.expect->command == i) text += expectLines(*r.expect);
    }
    if (r.fault && r.fault->command >= static_cast<int>(r.commands.size()))
        text += failCommand(*r.fault) + '\n';
    // Expected of the unload after the last command: an unload of its own.
    if (r.expect && r.expect->command == r.commands.size())
        text += "unload\n" + expectLines(*r.expect);
    return text;
}

std::filesystem::path writeReproducer(const std::filesystem::path& dir, std::string_view check,
                                      const std::filesystem::path& module, Reproduction r,
                                      std::string_view program) {
    const std::size_t before = r.commands.size();
    r = shrink(std::move(r));
    std::filesystem::path file = dir / (std::string(check) + ".match");
    writeReplacing(file, reproducerText(check, module, file, r, before, program));
    return file;
}

}  // namespace host::validate
