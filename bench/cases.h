#pragma once

#include <optional>
#include <string_view>

#include "floor_handlers.h"
#include "loader/plugin_loader.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"

// The six events the benchmarks measure, each in a world of its own with
// either the loaded module or the floor hooked in.
namespace bench {

enum class Case {
    GateClosedEarly,
    GateClosedLate,
    MatchStartAnnounced,
    BallSpawn,
    GoalNoDecision,
    GoalEndsMatch
};

struct CaseInfo {
    const char* name;
    Case kind;
};

inline constexpr CaseInfo kCases[] = {
    {"GateClosedEarly", Case::GateClosedEarly},         {"GateClosedLate", Case::GateClosedLate},
    {"MatchStartAnnounced", Case::MatchStartAnnounced}, {"BallSpawn", Case::BallSpawn},
    {"GoalNoDecision", Case::GoalNoDecision},           {"GoalEndsMatch", Case::GoalEndsMatch},
};

// Main-sequence sizes, the marker included.
inline constexpr int kVariableCounts[] = {10, 100, 1000, 10000};

enum class Side { Plugin, Floor };

std::optional<CaseInfo> caseNamed(std::string_view name);
const char* sideName(Side side);
std::optional<Side> sideNamed(std::string_view name);

// A world prepared for one case, with one side hooked in. Each run of the
// case is event() then reopen(), which only GoalEndsMatch needs: a match
// ends once, so a match start reopens it before the next goal.
class CaseWorld {
public:
    CaseWorld(Case c, int variables, Side side);
    CaseWorld(const CaseWorld&) = delete;
    CaseWorld& operator=(const CaseWorld&) = delete;

    void event();
    void reopen() {
        if (case_ == Case::GoalEndsMatch) world_.fire(host::World::kMatchStarted);
    }
    host::World& world() { return world_; }

private:
    const Case case_;
    // Declared after the world, so that the side goes first.
    host::World world_{host::zanquil::kMarker};
    std::optional<host::LoadedPlugin> plugin_;
    std::optional<FloorHandlers> floor_;
};

}  // namespace bench
