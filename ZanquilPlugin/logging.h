#pragma once

#include <memory>
#include <string_view>

#include <fmt/format.h>

#include "bakkesmod/wrappers/console.h"

// The host's console, shared from the plugin's cvarManager at load and kept
// until the module exits.
extern std::shared_ptr<CVarManagerWrapper> globalCvarManager;

// Writes one console line. The format text follows {fmt}'s replacement-field
// syntax, so a literal brace is doubled; a malformed one throws
// fmt::format_error and nothing is written.
template <typename... Args>
void Log(std::string_view format, const Args&... args) {
    globalCvarManager->log(fmt::vformat(format, fmt::make_format_args(args...)));
}
