#include "checks/zanquil/scenario_set.h"

namespace host::validate {

namespace {

struct Text {
    const char* name;
    const char* commands;
};

// Each plays start, spawn and goal events unless it is about one handler.
constexpr Text kScenarios[] = {
    {"gate-not-in-game", "set znq_enable 1\ngame menu\nstart\nspawn\ngoal 0\n"},
    {"gate-online", "set znq_enable 1\ngame online\nstart\nspawn\ngoal 0\n"},
    {"gate-disabled", "start\nspawn\ngoal 0\n"},
    {"gate-no-main-sequence", "set znq_enable 1\nmap none\nstart\nspawn\ngoal 0\n"},
    {"gate-unmarked", "set znq_enable 1\nmap unmarked\nstart\nspawn\ngoal 0\n"},
    {"gate-marker-not-bool",
     "set znq_enable 1\nseqvar GameInfo_Pirravel int 1\nstart\nspawn\ngoal 0\n"},
    {"gate-marker-false",
     "set znq_enable 1\nseqvar GameInfo_Pirravel bool false\nstart\nspawn\ngoal 0\n"},
    {"gate-marker-other-case",
     "set znq_enable 1\nmap unmarked\nseqvar gameinfo_pirravel bool true\nstart\nspawn\ngoal 0\n"},
    {"no-server", "set znq_enable 1\nset znq_stateinchat 1\nserver off\nstart\nspawn\ngoal 0\n"},
    {"start-quiet", "set znq_enable 1\nstart\n"},
    {"start-announce", "set znq_enable 1\nset znq_stateinchat 1\nstart\n"},
    {"start-announce-overtime",
     "set znq_enable 1\nset znq_stateinchat 1\nset znq_overtime 1\nset znq_scoretowin 20\nstart\n"},
    {"ball", "set znq_enable 1\nset znq_ballgravity 0.5\nspawn\nball off\nspawn\n"},
    {"goal-fewer-teams",
     "set znq_enable 1\nset znq_scoretowin 1\nteams 1\ngoal 0\nteams 0\ngoal 1\n"},
    {"goal-regular-end",
     "set znq_enable 1\nset znq_scoretowin 2\ngoal 0\ngoal 1\ngoal 0\ngoal 1\n"},
    {"goal-overtime-lead-end",
     "set znq_enable 1\nset znq_overtime 1\nset znq_scoretowin 2\ngoal 0\ngoal 0\n"},
    {"goal-overtime-reset",
     "set znq_enable 1\nset znq_overtime 1\nset znq_overtime_resetongoal 1\nset znq_scoretowin 1\n"
     "goal 0\ngoal 1\nnotify\ngoal 0\ngoal 1\ngoal 0\ngoal 0\ngoal 1\n"},
    {"goal-overtime-two-players",
     "set znq_enable 1\nset znq_overtime 1\nset znq_scoretowin 1\nplayers 2\ngoal 0\ngoal 1\n"
     "goal 1\ngoal 1\n"},
    {"goal-overtime-turned-off",
     "set znq_enable 1\nset znq_overtime 1\nset znq_scoretowin 1\ngoal 0\ngoal 1\n"
     "set znq_overtime 0\ngoal 0\n"},
    {"goal-new-match", "set znq_enable 1\nset znq_scoretowin 1\ngoal 0\nstart\ngoal 1\n"},
};

}  // namespace

std::vector<Scenario> scenarioSet() {
    std::vector<Scenario> out;
    for (const Text& t : kScenarios) out.push_back(parseScenarioText(t.commands, t.name));
    return out;
}

}  // namespace host::validate
