#pragma once

#include <filesystem>
#include <string>
#include <variant>

#include "console/console.h"
#include "validate/runner/validator.h"

// zanquil-host's command line, read in a translation unit of its own: the
// parser is a large header library, compiled once and without optimisation.
namespace host::cli {

struct PlayOptions {
    std::filesystem::path module;
    bool echo = false;
    bool trace = false;
    std::string scenario;  // a file, or "-" for standard input
};

// What zanquil-host was asked to do (a scenario's line is a host::Command).
enum class Subcommand { play, validate, validateChild, listChecks, console, operations };

struct CommandLine {
    Subcommand command = Subcommand::play;
    PlayOptions play;
    validate::Options checks;
    validate::RunMode mode;
    std::string childChannel;  // a validator's child process: the channel it is told over
    ConsoleOptions console;
};

// Why there is nothing to run: --help was shown, or a usage error was
// reported on standard error.
enum class ParseEnd { help, usageFailed };

// What to run, or why there is nothing to.
std::variant<CommandLine, ParseEnd> parseCommandLine(int argc, char** argv);

}  // namespace host::cli
