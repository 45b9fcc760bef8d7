#include "validate/checks/zanquil/rules_alphabet.h"

namespace host::zanquil {

namespace {

// The score to win is 3 in every start, so that a few goals reach it; the
// values set sit at it and below it, the scores written at it and past it,
// some a lead of more than a goal away from the game's, as a player's
// admin writes them. The marker takes every form a map gives it. The gate's
// conditions are each closed by a command of their own, and the variable's
// opened again, so that a gate that remembered its answer shows.
constexpr RulesSymbol kAlphabet[] = {
    {"goal 0", "a goal for side 0"},
    {"goal 1", "a goal for side 1"},
    {"start", "a match start: scores to 0, the flags cleared, the settings announced"},
    {"spawn", "a ball spawned, its gravity set"},
    {"set znq_scoretowin 1", "the score to win below a tie at 2 or 3: overtime never begins"},
    {"set znq_scoretowin 2", "at a tie at 2, below one at 3"},
    {"set znq_overtime 1", "overtime on: a two-goal lead to end"},
    {"set znq_overtime 0", "overtime off, also during overtime"},
    {"set znq_overtime_resetongoal 1", "the game's own overtime started when overtime begins"},
    {"set znq_overtime_resetongoal 0", "overtime begins without it"},
    {"set znq_enable 0", "the gate closed by the variable"},
    {"set znq_enable 1", "and open again"},
    {"map unmarked", "the gate closed by the map"},
    {"seqvar GameInfo_Pirravel bool false", "the gate closed by a marker that is false"},
    {"seqvar GameInfo_Pirravel bool true", "and opened by one that is true"},
    {"seqvar GameInfo_Pirravel int 1",
     "the gate closed by a marker that is no bool but reads as true"},
    {"seqvar GameInfo_Pirravel int 0", "and by one that reads as false"},
    {"game online", "the gate closed by an online game"},
    {"game menu", "the gate closed outside a game"},
    {"score 3 3", "a tie at the score to win, written without a goal"},
    {"score 3 1", "a lead of two written at once, at the score to win"},
    {"score 5 2", "a lead of three written at once, past the score to win, also in overtime"},
    {"server off", "no running game for the handlers to act on"},
    {"teams 1", "a team list of one side: both scores count as 0"},
};

constexpr std::string_view kRegular[] = {"set znq_enable 1", "set znq_scoretowin 3", "score 2 1"};
constexpr std::string_view kTie[] = {"set znq_enable 1", "set znq_stateinchat 1",
                                     "set znq_scoretowin 3", "set znq_overtime 1", "score 2 2"};
constexpr std::string_view kOvertime[] = {"set znq_enable 1",   "set znq_scoretowin 3",
                                          "set znq_overtime 1", "set znq_overtime_resetongoal 1",
                                          "score 3 3",          "notify"};

constexpr RulesStart kStarts[] = {
    {"regular time at 2:1, overtime off", kRegular},
    {"regular time at 2:2, overtime on, settings in chat", kTie},
    {"overtime at 3:3, begun with the game's own", kOvertime},
};

}  // namespace

std::span<const RulesSymbol> rulesAlphabet() {
    return kAlphabet;
}

std::span<const RulesStart> rulesStarts() {
    return kStarts;
}

}  // namespace host::zanquil
