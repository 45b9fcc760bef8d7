#include "cli/command_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <CLI/CLI.hpp>

#include "cli/program_path.h"
#include "pluginsdk/nearest_names.h"
#include "pluginsdk/quoted.h"
#include "validate/checks/options.h"
#include "validate/reports/report_formats.h"
#include "validate/run/check_selection.h"

namespace host::cli {

namespace {

// A bound in seconds or milliseconds: finite and above zero.
const CLI::Validator kPositiveFinite(
    [](std::string& text) -> std::string {
        // from_chars stops at the first character that does not fit, so "10ms" leaves end short of
        // the text's end and is refused, while "1e3" reads as 1000. It also takes "inf" and "nan"
        // without an error, hence isfinite: a NaN would pass the test for value <= 0, as every
        // comparison with it is false.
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
    // The limits are captured by value because the validator outlives this call.
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            // A number too large for long long sets ec and is refused rather than cut down. With
            // limits 1 and 1024, the texts "0", "1025", "8x" and "+8" all fail.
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
            // all_of holds for an empty text, hence the separate test for one. Digits alone can
            // still overflow the type, which ec reports below.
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
    for (const validate::ReportFormat& format : validate::reportFormats()) {
        if (!format.asked(mode)) continue;
        if (const std::string problem = format.problem(mode); !problem.empty()) {
            std::cerr << problem << '\n';
            return false;
        }
    }
    if (!mode.reproDir.empty()) {
        std::error_code error;
        const auto& dir = mode.reproDir;
        const std::string_view option = validate::runModeOptionName(mode, dir);
        if (std::filesystem::exists(dir, error) && !std::filesystem::is_directory(dir, error)) {
            std::cerr << "--" << option << ": " << host::quoted(dir.string())
                      << " is a file, not a folder\n";
            return false;
        }
        std::filesystem::create_directories(dir, error);
        if (error) {
            std::cerr << "--" << option << ": cannot make " << host::quoted(dir.string()) << ": "
                      << error.message() << '\n';
            return false;
        }
    }
    return true;
}

// --module, --echo and --trace, as play and console both take them.
void addPlayOptions(CLI::App& command, std::filesystem::path& module, bool& echo, bool& trace) {
    // The options keep references, so module, echo and trace must outlive the parse.
    // capture_default_str reads module now, for the help text, so the default has to be set before
    // this call.
    command.add_option("--module", module, "the plugin module to load")
        ->type_name("PATH")
        ->capture_default_str();
    command.add_flag("--echo", echo, "write each command before its effects");
    command.add_flag("--trace", trace,
                     "write each host call the plugin makes, with what passed and what came back");
}

// The subcommand belongs to app, so the reference returned is good only while app lives; the same
// holds for the other add functions.
CLI::App& addPlay(CLI::App& app, PlayOptions& play) {
    CLI::App& command = *app.add_subcommand("play", "play a scenario against the module");
    addPlayOptions(command, play.module, play.echo, play.trace);
    command.add_option("SCENARIO", play.scenario, "scenario file, or - for standard input")
        ->type_name("FILE")
        ->required();
    return command;
}

// The command line's test of what an option's value may be.
std::optional<CLI::Validator> validatorOf(const validate::Bound& bound) {
    using Kind = validate::Bound::Kind;
    if (bound.kind == Kind::positiveFinite) return kPositiveFinite;
    if (bound.kind != Kind::wholeNumber) return std::nullopt;
    if (bound.digitsOnly) return decimalFrom(bound.lo, bound.hi);
    return wholeNumberFrom(static_cast<long long>(bound.lo), static_cast<long long>(bound.hi));
}

// An option naming checks, as a comma list or again for more.
void addCheckNames(CLI::App& command, const validate::OptionField& field,
                   std::vector<std::string>& names) {
    command.add_option(fmt::format("--{}", field.name), names, std::string(field.help))
        ->type_name(std::string(field.valueName))
        ->delimiter(',')
        ->check(kCheckName)
        ->allow_extra_args(false)
        ->take_all();
}

// One of validate's options as its field says; a number without a bound
// is refused here, for any run of validate to show. Null for a flag or a
// list of check names, which show no default.
template <typename Value>
CLI::Option* addField(CLI::App& command, const validate::OptionField& field, Value& value) {
    const std::string name = fmt::format("--{}", field.name);
    if constexpr (std::is_same_v<Value, bool>) {
        command.add_flag(name, value, std::string(field.help));
        return nullptr;
    } else if constexpr (std::is_same_v<Value, std::vector<std::string>>) {
        addCheckNames(command, field, value);
        return nullptr;
    } else {
        CLI::Option* option = command.add_option(name, value, std::string(field.help));
        if (!field.valueName.empty()) option->type_name(std::string(field.valueName));
        if (std::optional<CLI::Validator> bound = validatorOf(field.bound))
            option->check(std::move(*bound));
        else if (std::is_arithmetic_v<Value>)
            throw std::logic_error(fmt::format("validate's --{} has no bound", field.name));
        return option;
    }
}

// The options of validate's checks that --help lists in `group`, from their
// list, each with its default.
void addCheckOptions(CLI::App& command, validate::Options& checks, validate::OptionGroup group) {
    validate::forEachOption(checks, [&](const validate::OptionField& field, auto& value) {
        if (field.group != group) return;
        if (CLI::Option* option = addField(command, field, value)) option->capture_default_str();
    });
}

// How validate runs the checks and reports them: the options --help lists
// in `group`, from their list.
void addRunModeOptions(CLI::App& command, validate::RunMode& mode, validate::OptionGroup group) {
    validate::forEachRunModeOption(mode, [&](const validate::OptionField& field, auto& value) {
        if (field.group == group) addField(command, field, value);
    });
}

CLI::App& addValidate(CLI::App& app, CommandLine& line, bool& list) {
    CLI::App& command =
        *app.add_subcommand("validate", "run the validator's checks on a module, one line each");
    addCheckOptions(command, line.checks, validate::OptionGroup::checked);
    addRunModeOptions(command, line.mode, validate::OptionGroup::running);
    command.add_flag("--list", list, "print each check's name and what it proves, and stop");
    addCheckOptions(command, line.checks, validate::OptionGroup::limits);
    addRunModeOptions(command, line.mode, validate::OptionGroup::choosing);
    command.add_option(validate::kChildOption, line.childChannel)->group("");
    return command;
}

CLI::App& addConsole(CLI::App& app, ConsoleOptions& console) {
    CLI::App& command = *app.add_subcommand(
        "console", "type commands one at a time against the module, as in the game's console");
    addPlayOptions(command, console.module, console.echo, console.trace);
    return command;
}

// Takes no options, so the caller needs the returned subcommand only to ask whether it was parsed.
CLI::App& addOperations(CLI::App& app) {
    return *app.add_subcommand("operations", "list the host operations 'fail' accepts, one a line");
}

// CLI11 would call an unknown command word a missing subcommand: false,
// with the commands there are, for a word that names none.
bool commandKnown(const CLI::App& app, int argc, char** argv) {
    // With no word, or an option first, the parser itself answers with help, the version or a
    // usage error. An empty first argument goes on and is reported as an unknown command.
    if (argc <= 1 || argv[1][0] == '-') return true;
    std::vector<std::string> names;
    // The filter that accepts everything is needed: without one, get_subcommands gives the
    // subcommands already parsed, and at this point there are none.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
        names.push_back(command->get_name());
    if (std::find(names.begin(), names.end(), argv[1]) != names.end()) return true;
    // These views point into the strings of names, which must stay unchanged while words is in
    // use.
    const std::vector<std::string_view> words(names.begin(), names.end());
    const std::string hint = host::didYouMean(argv[1], words);
    // When no name is near enough for a hint, the brackets hold the full list: "commands: play,
    // validate, console, operations".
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
        line.command = !line.childChannel.empty() ? Subcommand::validateChild
                       : list                     ? Subcommand::listChecks
                                                  : Subcommand::validate;
    } else if (consoleCommand.parsed()) {
        line.command = Subcommand::console;
    } else if (operationsCommand.parsed()) {
        line.command = Subcommand::operations;
    } else {
        line.command = Subcommand::play;
    }
    return line;
}

}  // namespace host::cli
