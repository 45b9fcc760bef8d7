#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <CLI/CLI.hpp>

#include "checks/options.h"
#include "nearest_names.h"
#include "program_path.h"
#include "quoted.h"
#include "reports/junit_report.h"
#include "run/check_selection.h"

namespace host::cli {

namespace {

// A bound in seconds or milliseconds: finite and above zero.
const CLI::Validator kPositiveFinite(
    [](std::string& text) -> std::string {
        double value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
            value <= 0)
            return host::quoted(text) + " is not a finite number above 0";
        return "";
    },
    "POSITIVE");

// A whole number within [lo, hi], said in words when it is not.
CLI::Validator wholeNumberFrom(long long lo, long long hi) {
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            long long value = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
                return fmt::format("{} is not a whole number from {} to {}", host::quoted(text), lo,
                                   hi);
            return "";
        },
        fmt::format("{}..{}", lo, hi));
}

// A whole number within [lo, hi] in plain decimal digits, nothing else: no
// sign, blank, base prefix or empty text, which a number parser would take.
CLI::Validator decimalFrom(unsigned long long lo, unsigned long long hi) {
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            unsigned long long value = 0;
            const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
                return c >= '0' && c <= '9';
            });
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (!digits || ec != std::errc() || end != text.data() + text.size() || value < lo ||
                value > hi)
                return fmt::format("{} is not a whole number from {} to {}", host::quoted(text), lo,
                                   hi);
            return "";
        },
        fmt::format("{}..{}", lo, hi));
}

// The name of a check, with the nearest names when it is none.
const CLI::Validator kCheckName([](std::string& name) { return validate::unknownCheck(name); }, "");

// Where validate's reports go, refused before any check runs: false, with
// the reason on standard error.
bool reportPlacesUsable(const validate::RunMode& mode) {
    if (!mode.junit.empty()) {
        if (const std::string problem = validate::junitFileProblem(mode.junit); !problem.empty()) {
            std::cerr << "--junit: cannot write " << host::quoted(mode.junit.string()) << ": "
                      << problem << '\n';
            return false;
        }
    }
    if (!mode.reproDir.empty()) {
        std::error_code error;
        const auto& dir = mode.reproDir;
        if (std::filesystem::exists(dir, error) && !std::filesystem::is_directory(dir, error)) {
            std::cerr << "--repro: " << host::quoted(dir.string()) << " is a file, not a folder\n";
            return false;
        }
        std::filesystem::create_directories(dir, error);
        if (error) {
            std::cerr << "--repro: cannot make " << host::quoted(dir.string()) << ": "
                      << error.message() << '\n';
            return false;
        }
    }
    return true;
}

// --module, --echo and --trace, as play and console both take them.
void addPlayOptions(CLI::App& command, std::filesystem::path& module, bool& echo, bool& trace) {
    command.add_option("--module", module, "the plugin module to load")
        ->type_name("PATH")
        ->capture_default_str();
    command.add_flag("--echo", echo, "write each command before its effects");
    command.add_flag("--trace", trace,
                     "write each host call the plugin makes, with what passed and what came back");
}

CLI::App& addPlay(CLI::App& app, PlayOptions& play) {
    CLI::App& command = *app.add_subcommand("play", "play a scenario against the module");
    addPlayOptions(command, play.module, play.echo, play.trace);
    command.add_option("SCENARIO", play.scenario, "scenario file, or - for standard input")
        ->type_name("FILE")
        ->required();
    return command;
}

// What each of validate's options may be, by its name in their list; the
// module may be any path.
std::optional<CLI::Validator> boundOf(std::string_view option) {
    constexpr int kMostInt = std::numeric_limits<int>::max();
    if (option == "cycles") return wholeNumberFrom(1, kMostInt);
    if (option == "seed") return decimalFrom(0, std::numeric_limits<unsigned>::max());
    if (option == "load-time-limit" || option == "check-timeout" || option == "handler-limit")
        return kPositiveFinite;
    if (option == "check-memory") return wholeNumberFrom(16, kMostInt);
    if (option == "depth") return wholeNumberFrom(1, validate::kMaxDepth);
    return std::nullopt;
}

// The options of validate's checks that --help lists in `group`, from their
// list. A number without a bound is refused here, for any run of validate
// to show.
void addCheckOptions(CLI::App& command, validate::Options& checks, validate::OptionGroup group) {
    validate::forEachOption(checks, [&](const validate::OptionField& field, auto& value) {
        if (field.group != group) return;
        CLI::Option* option =
            command.add_option(fmt::format("--{}", field.name), value, std::string(field.help));
        if (!field.valueName.empty()) option->type_name(std::string(field.valueName));
        if (std::optional<CLI::Validator> bound = boundOf(field.name))
            option->check(std::move(*bound));
        else if (std::is_arithmetic_v<std::decay_t<decltype(value)>>)
            throw std::logic_error(fmt::format("validate's --{} has no bound", field.name));
        option->capture_default_str();
    });
}

// An option naming checks, as a comma list or again for more.
void addCheckNames(CLI::App& command, const std::string& name, std::vector<std::string>& names,
                   const std::string& help) {
    command.add_option(name, names, help)
        ->type_name("NAME")
        ->delimiter(',')
        ->check(kCheckName)
        ->allow_extra_args(false)
        ->take_all();
}

// How validate runs the checks and reports them.
void addRunModeOptions(CLI::App& command, validate::RunMode& mode) {
    addCheckNames(command, "--check", mode.selection.only,
                  "run only these checks (a comma list, or again for more); the others are "
                  "not listed");
    addCheckNames(command, "--skip", mode.selection.skipped,
                  "leave these checks out (a comma list, or again for more), listed as SKIP");
    command
        .add_option("--jobs", mode.jobs,
                    "checks run at once (default: the machine's cores, at most the checks); "
                    "1 runs them one after another")
        ->check(wholeNumberFrom(1, 1024));
    command.add_option("--junit", mode.junit, "also write a JUnit XML report to FILE")
        ->type_name("FILE");
    command.add_flag("--json", mode.json,
                     "print one JSON document on standard output instead of the lines");
    command
        .add_option("--repro", mode.reproDir,
                    "write DIR/CHECK.match, a shrunk scenario that shows the failure, "
                    "for each check failing in play (DIR is made if missing)")
        ->type_name("DIR");
}

CLI::App& addValidate(CLI::App& app, CommandLine& line, bool& list) {
    CLI::App& command =
        *app.add_subcommand("validate", "run the validator's checks on a module, one line each");
    addCheckOptions(command, line.checks, validate::OptionGroup::checked);
    command.add_flag("--in-process", line.mode.inProcess,
                     "run every check in this process, for a debugger; a check that "
                     "never returns then hangs the validator, as no time limit applies");
    command.add_flag("--only-failed", line.mode.onlyFailed, "print only the failed checks");
    command.add_flag("--list", list, "print each check's name and what it proves, and stop");
    addCheckOptions(command, line.checks, validate::OptionGroup::limits);
    addRunModeOptions(command, line.mode);
    command.add_option(validate::kChildOption, line.childChannel)->group("");
    return command;
}

CLI::App& addConsole(CLI::App& app, ConsoleOptions& console) {
    CLI::App& command = *app.add_subcommand(
        "console", "type commands one at a time against the module, as in the game's console");
    addPlayOptions(command, console.module, console.echo, console.trace);
    return command;
}

CLI::App& addOperations(CLI::App& app) {
    return *app.add_subcommand("operations", "list the host operations 'fail' accepts, one a line");
}

// CLI11 would call an unknown command word a missing subcommand: false,
// with the commands there are, for a word that names none.
bool commandKnown(const CLI::App& app, int argc, char** argv) {
    if (argc <= 1 || argv[1][0] == '-') return true;
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(command->get_name());
    if (std::find(names.begin(), names.end(), argv[1]) != names.end()) return true;
    const std::vector<std::string_view> words(names.begin(), names.end());
    const std::string hint = host::didYouMean(argv[1], words);
    std::cerr << "unknown command " << host::quoted(argv[1]) << " ("
              << (hint.empty() ? fmt::format("commands: {}", fmt::join(names, ", ")) : hint)
              << ")\nRun with --help for more information.\n";
    return false;
}

}  // namespace

std::variant<CommandLine, ParseEnd> parseCommandLine(int argc, char** argv) {
    CommandLine line;
    const std::filesystem::path defaultModule = programDirectory() / kDefaultModuleName;
    line.play.module = line.checks.module = line.console.module = defaultModule;

    CLI::App app{"Loads a plugin module into a simulated game and drives it."};
    app.set_version_flag("--version", std::string("zanquil-host ") + ZANQUIL_VERSION,
                         "print the program's version and exit");
    app.require_subcommand(1);
    // On Windows CLI11 would take "/path" arguments for "/option"s; paths win.
    app.allow_windows_style_options(false);
    bool list = false;
    addPlay(app, line.play);
    const CLI::App& validateCommand = addValidate(app, line, list);
    const CLI::App& consoleCommand = addConsole(app, line.console);
    const CLI::App& operationsCommand = addOperations(app);

    if (!commandKnown(app, argc, argv)) return ParseEnd::usageFailed;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help is a ParseError too; any real usage error is the caller's.
        return app.exit(e) == 0 ? ParseEnd::help : ParseEnd::usageFailed;
    }

    if (validateCommand.parsed()) {
        if (!reportPlacesUsable(line.mode)) return ParseEnd::usageFailed;
        // Its reproducers name it by its whole path, to be played from any folder.
        line.mode.startedAs = programFile().string();
        line.command = !line.childChannel.empty() ? Subcommand::ValidateChild
                       : list                     ? Subcommand::ListChecks
                                                  : Subcommand::Validate;
    } else if (consoleCommand.parsed()) {
        line.command = Subcommand::Console;
    } else if (operationsCommand.parsed()) {
        line.command = Subcommand::Operations;
    } else {
        line.command = Subcommand::Play;
    }
    return line;
}

}  // namespace host::cli
