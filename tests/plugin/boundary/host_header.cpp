// A module source that reaches for a host header. It must not build with
// the module's compile line, and builds with the host side's, so the refusal
// is the boundary's and not a mistake in this file.
#include <fmt/format.h>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "pluginsdk/world.h"

std::string eventName() {
    return fmt::format("{}", host::World::kMatchStarted);
}
