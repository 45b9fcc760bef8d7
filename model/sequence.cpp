#include "model/sequence.h"

#include <array>
#include <functional>
#include <numeric>
#include <optional>
#include <random>

#include "pluginsdk/world.h"

namespace model {

namespace {

// Picks a number below n; gives nothing once its source has run dry.
using Pick = std::function<std::optional<unsigned>(unsigned n)>;

// Values for each kind of setting, in range or not. Repeats weight the
// choice: a value that closes the gate or stops the referee stays until it
// is switched back, so those are rare, or the rules would seldom act.
constexpr const char* kMostlyOnValues[] = {"1", "1", "1", "1",   "1",  "1", "1",   "1",   "1",
                                           "1", "0", "2", "0.5", "-1", "x", "nan", "inf", "1e50"};
constexpr const char* kBoolValues[] = {"1",     "1",   "1",   "0",    "0",   "2", "-1",   "0.5",
                                       "0.999", "1.5", "inf", "-inf", "nan", "x", "1e50", "+1"};
constexpr const char* kScoreToWinValues[] = {"1",  "2",  "2", "3",  "3",   "5",    "15",  "15",
                                             "50", "51", "0", "-3", "2.5", "7.99", "abc", "inf"};
constexpr const char* kGravityValues[] = {"1",    "0",   "-2.5", "0.25", "1000", "abc",
                                          "1.5x", "nan", "inf",  "1e39", "-0",   "1e-45"};
constexpr const char* kScores[] = {"0",  "1",  "2",  "3",  "5",  "9",  "10", "13", "14",
                                   "15", "16", "17", "18", "20", "49", "50", "51", "0"};
// Scores at and near the ends of their range, beside ordinary ones: leads
// as wide as the range, and goals the host refuses past the largest score.
constexpr const char* kFarScores[] = {"2147483647", "2147483646", "2147483645", "0",
                                      "1",          "2",          "0",          "15"};
// Ties at the likely scores to win, where overtime begins.
constexpr const char* kTies[] = {"1", "2", "3", "5", "15", "50"};
constexpr const char* kGames[] = {"local", "local", "local", "local",  "local", "local",
                                  "local", "local", "local", "online", "menu"};
constexpr const char* kMaps[] = {"marked", "marked", "marked", "marked",   "marked",
                                 "marked", "marked", "marked", "unmarked", "none"};
constexpr const char* kMostlyOn[] = {"on", "on", "on", "on", "on", "on", "on", "on", "on", "off"};
constexpr const char* kTeams[] = {"2", "2", "2", "2", "2", "2", "2", "2", "2", "1", "0"};
constexpr const char* kPlayers[] = {"1", "1", "1", "1", "1", "1", "1", "2", "3", "0"};
constexpr const char* kSides[] = {"0", "1"};
constexpr const char* kSequenceNames[] = {"GameInfo_Pirravel", "GameInfo_Pirravel",
                                          "gameinfo_pirravel", "GameInfo_Pirravel2", "Other"};
constexpr const char* kSequenceValues[] = {"bool true", "bool true", "bool false", "int 1",
                                           "string true"};

template <std::size_t N>
std::optional<std::string> oneOf(const Pick& pick, const char* const (&choices)[N]) {
    const auto i = pick(static_cast<unsigned>(N));
    if (!i) return std::nullopt;
    return std::string(choices[*i]);
}

std::optional<std::string> words(std::string head, std::optional<std::string> a,
                                 std::optional<std::string> b = std::string()) {
    if (!a || !b) return std::nullopt;
    return head + " " + *a + (b->empty() ? "" : " " + *b);
}

// A setting with a value fit for its kind, in range or not.
std::optional<std::string> setting(const Pick& pick) {
    const auto which = pick(10);
    if (!which) return std::nullopt;
    switch (*which) {
        case 0:
        case 1: return words("set znq_enable", oneOf(pick, kMostlyOnValues));
        case 2: return words("set znq_stateinchat", oneOf(pick, kBoolValues));
        case 3:
        case 4: return words("set znq_scoretowin", oneOf(pick, kScoreToWinValues));
        case 5:
        case 6:
        case 7: return words("set znq_overtime", oneOf(pick, kMostlyOnValues));
        case 8: return words("set znq_overtime_resetongoal", oneOf(pick, kBoolValues));
        default: return words("set znq_ballgravity", oneOf(pick, kGravityValues));
    }
}

std::optional<std::string> fault(const Pick& pick) {
    const auto ops = host::World::operations();
    const auto op = pick(static_cast<unsigned>(ops.size()));
    const auto nth = pick(4);
    if (!op || !nth) return std::nullopt;
    return "fail " + std::string(ops[*op]) + " " + std::to_string(*nth + 1);
}

// One step, or nothing when the choices run out before it is complete.
std::optional<std::string> step(const Pick& pick) {
    enum Kind {
        Goal,
        Notify,
        Score,
        Tie,
        Start,
        Spawn,
        Set,
        Game,
        Map,
        SeqVar,
        Server,
        Teams,
        Ball,
        Players,
        Fail,
        Status,
        FarScore
    };
    // Out of 100, in the order of Kind: goals are the most common event.
    // FarScore comes last, so the other kinds keep the rolls they had and
    // the committed corpus most of its meaning.
    static constexpr std::array<unsigned, 17> kWeights = {38, 6, 4, 6, 6, 5, 14, 3, 3,
                                                          2,  2, 2, 2, 2, 3, 1,  1};
    static_assert(std::accumulate(kWeights.begin(), kWeights.end(), 0u) == 100);
    auto roll = pick(100);
    if (!roll) return std::nullopt;
    unsigned kind = 0;
    while (*roll >= kWeights[kind]) *roll -= kWeights[kind++];
    switch (kind) {
        case Goal: return words("goal", oneOf(pick, kSides));
        case Notify: return "notify";
        case Score: return words("score", oneOf(pick, kScores), oneOf(pick, kScores));
        case Tie: {
            auto t = oneOf(pick, kTies);
            return words("score", t, t);
        }
        case Start: return "start";
        case Spawn: return "spawn";
        case Set: return setting(pick);
        case Game: return words("game", oneOf(pick, kGames));
        case Map: return words("map", oneOf(pick, kMaps));
        case SeqVar:
            return words("seqvar", oneOf(pick, kSequenceNames), oneOf(pick, kSequenceValues));
        case Server: return words("server", oneOf(pick, kMostlyOn));
        case Teams: return words("teams", oneOf(pick, kTeams));
        case Ball: return words("ball", oneOf(pick, kMostlyOn));
        case Players: return words("players", oneOf(pick, kPlayers));
        case Fail: return fault(pick);
        case Status: return "status";
        default: return words("score", oneOf(pick, kFarScores), oneOf(pick, kFarScores));
    }
}

Sequence build(const Pick& pick, std::size_t maxLength) {
    Sequence steps;
    while (steps.size() < maxLength) {
        auto s = step(pick);
        if (!s) break;
        steps.push_back(std::move(*s));
    }
    return steps;
}

}  // namespace

Sequence randomSequence(std::uint64_t seed, std::size_t length) {
    // mt19937_64 is specified exactly by the standard; the reduction to a
    // range is done here, since the distributions are not.
    std::mt19937_64 engine(seed);
    const Pick pick = [&](unsigned n) -> std::optional<unsigned> {
        return static_cast<unsigned>(engine() % n);
    };
    return build(pick, length);
}

Sequence sequenceFromBytes(std::span<const std::uint8_t> bytes, std::size_t maxLength) {
    std::size_t next = 0;
    const Pick pick = [&](unsigned n) -> std::optional<unsigned> {
        if (next == bytes.size()) return std::nullopt;
        return bytes[next++] % n;
    };
    return build(pick, maxLength);
}

std::string scenarioText(const Sequence& steps) {
    std::string text;
    for (const auto& s : steps) text += s + "\n";
    return text;
}

}  // namespace model
