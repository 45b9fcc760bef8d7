#pragma once

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "pluginsdk/transcript.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"
#include "scenario/scenario_runner.h"

// What a session starts with: by default the shipped module loaded by the
// host's load sequence, and every line the world writes captured, trace
// lines included.
struct SessionOptions {
    bool tracing = true;
    // Off for a test that opens a module by hand, loads one that must be
    // refused, or calls the plugin's code directly.
    bool load = true;
    std::filesystem::path module = ZANQUIL_MODULE_PATH;
};

// A world with a module loaded into it, every line it writes captured in
// order. Several can live side by side, so a test may start afresh as often
// as it likes.
class HostSession {
public:
    HostSession() : HostSession(SessionOptions{}) {}
    explicit HostSession(const SessionOptions& options);
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Plays scenario text; lines it wrote are in `lines`.
    void play(const std::string& text, bool echo = false);
    // The lines written since the last call, then forgets them.
    std::vector<std::string> take(bool withTrace = true);
    // Plays the text and gives what it wrote, trace lines left out.
    std::vector<std::string> effects(const std::string& text);
    // Plays the text and gives the host operations the plugin called, in
    // order ("Class::operation"), and nothing else.
    std::vector<std::string> calls(const std::string& text);
    // Plays the text and gives every line it wrote, trace lines included.
    std::vector<std::string> everything(const std::string& text);

    host::World world{host::zanquil::kMarker};
    std::vector<std::string> lines;
    host::ScenarioRunner runner;
};

// A trace line as a test of the order of calls reads it: "trace: " and the
// operation alone, without what passed through it.
std::string namedCall(std::string_view operation);
// The lines with each trace line so.
std::vector<std::string> callsNamed(std::vector<std::string> lines);

// The trace of onUnload: each hook removed, by its event, in the order
// onLoad made them.
std::vector<std::string> unhookTrace();

// The session as a GoogleTest fixture, with the shipped module loaded.
class HostFixture : public ::testing::Test, public HostSession {};

// The same with no module loaded.
class EmptyHostFixture : public ::testing::Test, public HostSession {
protected:
    EmptyHostFixture() : HostSession(SessionOptions{.load = false}) {}
};

// The "host:" line of an exception that left the handler of an event.
std::string hostException(const std::string& event, const std::string& operation);

// Sequences of host calls, glued together, and the plugin's own steps.
using host::zanquil::Calls;
using host::zanquil::operator+;
namespace gate = host::zanquil::gate;
namespace ball = host::zanquil::ball;
namespace referee = host::zanquil::referee;
using host::zanquil::kServer;

// The first n calls of a sequence.
Calls firstCalls(const Calls& calls, std::size_t n);

// The three hooked events, as the scenario language fires them.
struct EventProbe {
    const char* name;     // for test names
    const char* command;  // the scenario command that fires it once
    const char* event;    // the host's event name
};

inline const EventProbe kEventProbes[] = {
    {"MatchStarted", "start", host::World::kMatchStarted},
    {"BallSpawned", "spawn", host::World::kBallSpawned},
    {"GoalScored", "notify", host::World::kGoalScored},
};

std::ostream& operator<<(std::ostream& os, const EventProbe& p);
