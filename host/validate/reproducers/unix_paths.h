#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host::validate {

// Under Wine, how a Unix shell names what this program names: the launcher
// that runs Windows programs from it (wine-run, which says its own path in
// the environment) and a path as the Unix file system holds it. Nothing on
// a system of its own, or when Wine cannot tell.
std::optional<std::string> wineLauncher();
std::optional<std::string> unixPathUnderWine(const std::filesystem::path& path);

}  // namespace host::validate
