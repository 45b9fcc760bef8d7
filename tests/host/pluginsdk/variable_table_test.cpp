// The host keeps the main sequence's variable table from one call to the
// next and hands out copies: each copy is the caller's own and holds the
// variables as they stand, and only the copies count as live wrappers.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "bakkesmod/wrappers/sequences.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"

namespace {

using Table = std::map<std::string, SequenceVariableWrapper>;
using Names = std::vector<std::string>;

Table tableOf(host::World& world) {
    return SequenceWrapper(world.gameState().mainSequence().address())
        .GetAllSequenceVariables(false);
}

Names namesOf(const Table& table) {
    Names names;
    for (const auto& [name, variable] : table) names.push_back(name);
    return names;
}

struct Change {
    const char* what;
    std::function<void(host::GameState&)> act;
    Names after;
};

// Played in order on one world, a table asked for before each change, so
// that every change meets a kept table.
const Change kChanges[] = {
    {"a variable comes",
     [](host::GameState& g) { g.setSequenceVariable("Var1", 1); },
     {"GameInfo_Pirravel", "Var1"}},
    {"another, sorted before",
     [](host::GameState& g) { g.setSequenceVariable("A", "x"); },
     {"A", "GameInfo_Pirravel", "Var1"}},
    {"a value changes",
     [](host::GameState& g) { g.setSequenceVariable("Var1", true); },
     {"A", "GameInfo_Pirravel", "Var1"}},
    {"the marker goes",
     [](host::GameState& g) { g.eraseSequenceVariable("GameInfo_Pirravel"); },
     {"A", "Var1"}},
    {"one that is not there goes",
     [](host::GameState& g) { g.eraseSequenceVariable("B"); },
     {"A", "Var1"}},
    {"the map has no main sequence, then a new one",
     [](host::GameState& g) {
         g.setMainSequence(false);
         g.setMainSequence(true);
     },
     {}},
    {"a variable in the new one",
     [](host::GameState& g) { g.setSequenceVariable("Var2", 2); },
     {"Var2"}},
};

}  // namespace

TEST(VariableTable, HoldsTheVariablesAsTheyStandAfterEveryChange) {
    host::World world{host::zanquil::kMarker};
    for (const Change& c : kChanges) {
        SCOPED_TRACE(c.what);
        (void)tableOf(world);
        c.act(world.gameState());
        const Table table = tableOf(world);
        EXPECT_EQ(namesOf(table), c.after);
        // Each wrapper refers to the variable now under its name.
        for (auto [name, variable] : table)
            EXPECT_EQ(variable.IsBool(),
                      std::holds_alternative<bool>(
                          world.gameState().sequenceVariables().at(name)->value));
    }
    EXPECT_EQ(world.liveWrappers(), 0);
}

TEST(VariableTable, EveryWrapperHandedOutIsLiveAndNoneThatTheHostKeeps) {
    host::World world{host::zanquil::kMarker};
    world.gameState().setSequenceVariable("Var1", 1);
    EXPECT_EQ(world.liveWrappers(), 0);
    {
        const Table first = tableOf(world);
        EXPECT_EQ(world.liveWrappers(), 2);
        const Table second = tableOf(world);
        EXPECT_EQ(world.liveWrappers(), 4);
        // A change drops the kept table, not the copies.
        world.gameState().setSequenceVariable("Var2", 2);
        EXPECT_EQ(world.liveWrappers(), 4);
        EXPECT_EQ(tableOf(world).size(), 3u);
        EXPECT_EQ(world.liveWrappers(), 4);
    }
    EXPECT_EQ(world.liveWrappers(), 0);
    world.gameState().setMainSequence(false);
    EXPECT_EQ(world.liveWrappers(), 0);
}

TEST(VariableTable, ACopyIsTheCallersOwn) {
    host::World world{host::zanquil::kMarker};
    Table kept = tableOf(world);
    world.gameState().setSequenceVariable("Var1", 1);
    EXPECT_EQ(namesOf(kept), Names{"GameInfo_Pirravel"});
    kept.clear();
    EXPECT_EQ(namesOf(tableOf(world)), (Names{"GameInfo_Pirravel", "Var1"}));
}

TEST(VariableTable, NoMainSequenceGivesNoTable) {
    host::World world{host::zanquil::kMarker};
    (void)tableOf(world);
    world.gameState().setMainSequence(false);
    EXPECT_THROW(tableOf(world), std::logic_error);
    EXPECT_EQ(world.liveWrappers(), 0);
}
