#pragma once

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "profile.h"
#include "scenario.h"
#include "scenario_runner.h"
#include "transcript.h"
#include "world.h"

// A world with the shipped module loaded by the host's load sequence, every
// line it writes (trace lines included) captured in order. Several can live
// side by side, so a test may start afresh as often as it likes.
class HostSession {
public:
    explicit HostSession(bool tracing = true) {
        world.setSink([this](const std::string& line) { lines.push_back(line); });
        world.setTracing(tracing);
        runner.load();
        lines.clear();
    }
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Plays scenario text; lines it wrote are in `lines`.
    void play(const std::string& text, bool echo = false) {
        runner.play(host::parseScenarioText(text, "test"), echo);
    }

    // The lines written since the last call, then forgets them.
    std::vector<std::string> take(bool withTrace = true) {
        std::vector<std::string> out;
        for (auto& line : lines)
            if (withTrace || !host::isTrace(line)) out.push_back(std::move(line));
        lines.clear();
        return out;
    }

    // Plays the text and gives what it wrote, trace lines left out.
    std::vector<std::string> effects(const std::string& text) {
        lines.clear();
        play(text);
        return take(false);
    }

    // Plays the text and gives the host operations the plugin called, in
    // order ("Class::operation"), and nothing else.
    std::vector<std::string> calls(const std::string& text) {
        lines.clear();
        play(text);
        std::vector<std::string> out;
        for (const auto& line : lines)
            if (host::isTrace(line)) out.push_back(host::traceOperation(line));
        lines.clear();
        return out;
    }

    // Plays the text and gives every line it wrote, trace lines included.
    std::vector<std::string> everything(const std::string& text) {
        lines.clear();
        play(text);
        return take(true);
    }

    host::World world;
    std::vector<std::string> lines;
    host::ScenarioRunner runner{world, ZANQUIL_MODULE_PATH};
};

class HostFixture : public ::testing::Test, public HostSession {};

// The "host:" line of an exception that left the handler of an event.
inline std::string hostException(const std::string& event, const std::string& operation) {
    return host::hookExceptionLine(event, host::injectedFault(operation));
}

// Sequences of host calls, glued together, and the plugin's own steps.
using host::validate::zanquil::Calls;
using host::validate::zanquil::operator+;
namespace gate = host::validate::zanquil::gate;
namespace ball = host::validate::zanquil::ball;
using host::validate::zanquil::kServer;

// The first n calls of a sequence.
inline Calls firstCalls(const Calls& calls, std::size_t n) {
    return Calls(calls.begin(),
                 calls.begin() + static_cast<std::ptrdiff_t>(std::min(n, calls.size())));
}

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

inline std::ostream& operator<<(std::ostream& os, const EventProbe& p) {
    return os << p.name;
}
