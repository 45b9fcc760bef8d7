/*
 * Builds a fixed list of named scenarios and parses them in the order they are written. Small
 * helpers make one command line each, texts() joins those lines with shared pieces such as the
 * enabling command and a short run of events, and scenarioSet() hands each text with its name to
 * the parser. Adding a case means adding one entry to the list in texts().
 */
#include "validate/checks/zanquil/scenario_set.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "profile/profile.h"

namespace host::zanquil {

namespace {

struct Text {
    const char* name;
    std::string commands;
};

// The line ends with its own newline, so results can be joined with + and a further command can
// follow directly.
std::string set(std::string_view variable, std::string_view value) {
    return "set " + std::string(variable) + " " + std::string(value) + "\n";
}

// A main-sequence variable of that name, type and value.
std::string seqvar(std::string_view name, std::string_view typeAndValue) {
    return "seqvar " + std::string(name) + " " + std::string(typeAndValue) + "\n";
}

// Used to give the marker in another letter case, on a map set to unmarked first.
std::string lowered(std::string_view text) {
    std::string out(text);
    // The character goes in as unsigned because std::tolower is undefined for negative values
    // other than EOF.
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Each plays start, spawn and goal events unless it is about one handler.
std::vector<Text> texts() {
    // Left out of gate-disabled, which plays the bare events.
    const std::string on = set(kEnable, "1");
    const std::string events = "start\nspawn\ngoal 0\n";
    const std::string inChat = set(kStateInChat, "1");
    const std::string overtime = on + set(kOvertime, "1");
    // Counted from 0:0, goal-regular-end runs 1:0, 1:1, 2:1, 2:2 against a score to win of 2, so
    // its last goal falls after that score was reached.
    return {
        {"gate-not-in-game", on + "game menu\n" + events},
        {"gate-online", on + "game online\n" + events},
        {"gate-disabled", events},
        {"gate-no-main-sequence", on + "map none\n" + events},
        {"gate-unmarked", on + "map unmarked\n" + events},
        {"gate-marker-not-bool", on + seqvar(kMarker, "int 1") + events},
        {"gate-marker-false", on + seqvar(kMarker, "bool false") + events},
        {"gate-marker-other-case",
         on + "map unmarked\n" + seqvar(lowered(kMarker), "bool true") + events},
        {"no-server", on + inChat + "server off\n" + events},
        {"start-quiet", on + "start\n"},
        {"start-announce", on + inChat + "start\n"},
        {"start-announce-overtime",
         on + inChat + set(kOvertime, "1") + set(kScoreToWin, "20") + "start\n"},
        {"ball", on + set(kBallGravity, "0.5") + "spawn\nball off\nspawn\n"},
        {"goal-fewer-teams", on + set(kScoreToWin, "1") + "teams 1\ngoal 0\nteams 0\ngoal 1\n"},
        {"goal-regular-end", on + set(kScoreToWin, "2") + "goal 0\ngoal 1\ngoal 0\ngoal 1\n"},
        {"goal-overtime-lead-end", overtime + set(kScoreToWin, "2") + "goal 0\ngoal 0\n"},
        {"goal-overtime-reset",
         overtime + set(kOvertimeResetOnGoal, "1") + set(kScoreToWin, "1") +
             "goal 0\ngoal 1\nnotify\ngoal 0\ngoal 1\ngoal 0\ngoal 0\ngoal 1\n"},
        {"goal-overtime-two-players",
         overtime + set(kScoreToWin, "1") + "players 2\ngoal 0\ngoal 1\ngoal 1\ngoal 1\n"},
        {"goal-overtime-turned-off",
         overtime + set(kScoreToWin, "1") + "goal 0\ngoal 1\n" + set(kOvertime, "0") + "goal 0\n"},
        {"goal-new-match", on + set(kScoreToWin, "1") + "goal 0\nstart\ngoal 1\n"},
    };
}

}  // namespace

std::vector<Scenario> scenarioSet() {
    std::vector<Scenario> out;
    // The temporary list lives until the loop ends, so the reference stays valid.
    for (const Text& t : texts()) out.push_back(parseScenarioText(t.commands, t.name));
    return out;
}

}  // namespace host::zanquil
