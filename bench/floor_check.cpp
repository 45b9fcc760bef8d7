#include "floor_check.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "pluginsdk/transcript.h"
#include "profile/profile.h"

namespace bench {

namespace {

namespace zanquil = host::zanquil;
using Lines = std::vector<std::string>;

// The lines of two runs of the case; `teams`, when given, is the number of
// teams the server's list holds.
Lines transcript(Case c, int variables, Side side, std::optional<int> teams = std::nullopt) {
    CaseWorld cw(c, variables, side);
    if (teams) cw.world().gameState().setTeamCount(*teams);
    Lines lines;
    cw.world().setSink([&](const std::string& line) { lines.push_back(line); });
    cw.world().setTracing(true);
    for (int run = 0; run < 2; ++run) {
        cw.event();
        cw.reopen();
    }
    cw.world().setTracing(false);
    cw.world().setSink({});
    return lines;
}

// What one run of the case must show, so that a world prepared wrongly (a
// gate that closes everywhere, say) cannot pass as agreement.
struct Shows {
    zanquil::Calls calls;  // the host calls of the event, or how they begin
    bool exact;
    std::string line;  // a line the event writes, if any
};

Shows shows(Case c) {
    using namespace zanquil;
    const Calls open = gate::kAll + kServer;
    switch (c) {
        case Case::GateClosedEarly: return {gate::kInGame, true, ""};
        case Case::GateClosedLate: return {gate::kAll, true, ""};
        case Case::MatchStartAnnounced:
            return {open, false,
                    host::chatLine(kChatTitle, "Goals difference to win in overtime: 2")};
        case Case::BallSpawn:
            return {open + ball::kBall + ball::kGravity, true, host::ballGravityLine(1.0f)};
        case Case::GoalNoDecision: return {open + Calls{"ServerWrapper::GetTeams"}, false, ""};
        case Case::GoalEndsMatch:
            return {open + Calls{"ServerWrapper::GetTeams"}, false, host::endGameLine()};
    }
    return {};
}

std::optional<std::string> missing(Case c, const Lines& lines) {
    using zanquil::operator+;
    const Shows want = shows(c);
    zanquil::Calls calls;
    for (const std::string& line : lines)
        if (host::isTrace(line)) calls.push_back(host::traceOperation(line));
    // Both runs make the same calls (GoalEndsMatch's reopening start comes
    // after its goal).
    const bool callsOk = want.exact
                             ? calls == want.calls + want.calls
                             : calls.size() >= want.calls.size() &&
                                   std::equal(want.calls.begin(), want.calls.end(), calls.begin());
    if (!callsOk)
        return fmt::format("the plugin's calls are not the case's: expected {}{}, got {}",
                           want.exact ? "" : "a start of ", fmt::join(want.calls, ", "),
                           fmt::join(calls, ", "));
    if (!want.line.empty() && std::find(lines.begin(), lines.end(), want.line) == lines.end())
        return fmt::format("the plugin did not write '{}'", want.line);
    if (c == Case::GoalNoDecision &&
        std::find(lines.begin(), lines.end(), host::endGameLine()) != lines.end())
        return std::string("the plugin ended the match");
    return std::nullopt;
}

// Where two transcripts part, if they do.
std::optional<std::string> difference(const Lines& plugin, const Lines& floor) {
    const std::size_t common = std::min(plugin.size(), floor.size());
    const auto p = std::mismatch(plugin.begin(), plugin.begin() + common, floor.begin()).first;
    if (p == plugin.begin() + common && plugin.size() == floor.size()) return std::nullopt;
    const auto lineAt = [](const Lines& lines, std::size_t i) {
        return i < lines.size() ? "'" + lines[i] + "'" : std::string("nothing");
    };
    const auto i = static_cast<std::size_t>(p - plugin.begin());
    return fmt::format(
        "the floor does not make the plugin's calls: at line {} the plugin wrote {}, the floor {} "
        "(bench/floor_handlers.cpp must make the calls the rules require, as the module does)",
        i + 1, lineAt(plugin, i), lineAt(floor, i));
}

}  // namespace

std::optional<std::string> floorDisagreement(const CaseInfo& info, int variables) {
    const auto where = [&](const std::string& what) {
        return fmt::format("{} at {} variables: {}", info.name, variables, what);
    };
    const Lines plugin = transcript(info.kind, variables, Side::Plugin);
    if (const auto wrong = missing(info.kind, plugin)) return where(*wrong);
    if (const auto wrong = difference(plugin, transcript(info.kind, variables, Side::Floor)))
        return where(*wrong);
    // A goal with fewer than two teams decides nothing, after the same reads.
    if (info.kind == Case::GoalEndsMatch) {
        for (const int teams : {0, 1}) {
            const auto wrong = difference(transcript(info.kind, variables, Side::Plugin, teams),
                                          transcript(info.kind, variables, Side::Floor, teams));
            if (wrong) return where(fmt::format("with {} teams, {}", teams, *wrong));
        }
    }
    return std::nullopt;
}

}  // namespace bench
