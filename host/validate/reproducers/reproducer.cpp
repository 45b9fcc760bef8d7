#include "reproducers/reproducer.h"

#include "reproducers/replacing_file.h"

#include <fmt/format.h>

#include "quoted.h"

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

// A word that the platform's shell (a POSIX shell; cmd on Windows) takes as
// it stands, quoted where it holds anything but the plainest characters.
std::string shellWord(std::string_view word) {
    constexpr std::string_view kPlain =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-./:=+,@%"
#if defined(_WIN32)
        "\\"
#endif
        ;
    if (!word.empty() && word.find_first_not_of(kPlain) == std::string_view::npos)
        return std::string(word);
#if defined(_WIN32)
    constexpr char kQuote = '"';  // no Windows path holds one
#else
    constexpr char kQuote = '\'';
#endif
    std::string out(1, kQuote);
    for (const char c : word) {
        if (kQuote == '\'' && c == '\'')
            out += "'\\''";  // a POSIX shell's only way to put one in
        else
            out += c;
    }
    out += kQuote;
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
    commentLines(text, "play it",
                 fmt::format("{} play --trace --module {} {}", shellWord(program),
                             shellWord(module.string()), shellWord(file.string())));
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
