/*
 * Gathers each line the world writes in one buffer, which play adds to and take empties. The
 * methods effects, calls and everything clear it first, so they give only what their own text
 * wrote. The free functions build or shorten lines for tests to compare.
 */
#include "host_fixture.h"

#include <algorithm>
#include <utility>

#include "scenario/scenario.h"

HostSession::HostSession(const SessionOptions& options) : runner(world, options.module) {
    // The sink keeps this, so the session must stay at one address.
    world.setSink([this](const std::string& line) { lines.push_back(line); });
    world.setTracing(options.tracing);
    if (options.load) {
        runner.load();
        // What loading wrote is dropped, so a test starts with an empty buffer.
        lines.clear();
    }
}

void HostSession::play(const std::string& text, bool echo) {
    runner.play(host::parseScenarioText(text, "test"), echo);
}

std::vector<std::string> HostSession::take(bool withTrace) {
    std::vector<std::string> out;
    // Trace lines skipped here are lost too, since the clear below empties the whole buffer.
    for (auto& line : lines)
        if (withTrace || !host::isTrace(line)) out.push_back(std::move(line));
    lines.clear();
    return out;
}

std::vector<std::string> HostSession::effects(const std::string& text) {
    lines.clear();
    play(text);
    return take(false);
}

std::vector<std::string> HostSession::calls(const std::string& text) {
    lines.clear();
    play(text);
    std::vector<std::string> out;
    for (const auto& line : lines)
        if (host::isTrace(line)) out.push_back(host::traceOperation(line));
    lines.clear();
    return out;
}

std::vector<std::string> HostSession::everything(const std::string& text) {
    lines.clear();
    play(text);
    return take(true);
}

std::string hostException(const std::string& event, const std::string& operation) {
    return host::hookExceptionLine(event, host::injectedFault(operation));
}

Calls firstCalls(const Calls& calls, std::size_t n) {
    // A count past the end gives the whole sequence: n = 5 on 3 calls gives 3.
    return Calls(calls.begin(),
                 calls.begin() + static_cast<std::ptrdiff_t>(std::min(n, calls.size())));
}

std::ostream& operator<<(std::ostream& os, const EventProbe& p) {
    return os << p.name;
}

std::string namedCall(std::string_view operation) {
    return "trace: " + std::string(operation);
}

std::vector<std::string> callsNamed(std::vector<std::string> lines) {
    for (std::string& line : lines)
        if (host::isTrace(line)) line = namedCall(host::traceOperation(line));
    return lines;
}

std::vector<std::string> unhookTrace() {
    std::vector<std::string> out;
    // The goal event is also removed by UnhookEventPost, though onLoad hooks it with
    // HookEventWithCallerPost.
    for (const char* event :
         {host::World::kMatchStarted, host::World::kBallSpawned, host::World::kGoalScored})
        out.push_back(host::traceLine("GameWrapper::UnhookEventPost", host::traceText(event)));
    return out;
}
