#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "validate/reproducers/reproduction.h"

namespace host::validate {

// Drops commands, one at a time and again while any can go, as long as the
// failure still shows; the fault's own command stays. What was expected and
// what came are then as the fewest commands show them.
Reproduction shrink(Reproduction reproduction);

// The scenario file: '#' lines saying which check failed, what was expected
// and what came and how to play it (a command line a shell runs as it
// stands, program being the path zanquil-host was started by), then the
// commands with the fault's `fail` command in its place.
std::string reproducerText(std::string_view check, const std::filesystem::path& module,
                           const std::filesystem::path& file, const Reproduction& reproduction,
                           std::size_t commandsBefore, std::string_view program = "zanquil-host");

// Shrinks the reproduction and writes it as DIR/CHECK.match, replacing
// whatever is at that name and never writing through a link; gives the
// file's path. Throws std::runtime_error, with the system's reason, when it
// cannot be written.
std::filesystem::path writeReproducer(const std::filesystem::path& dir, std::string_view check,
                                      const std::filesystem::path& module,
                                      Reproduction reproduction,
                                      std::string_view program = "zanquil-host");

}  // namespace host::validate
