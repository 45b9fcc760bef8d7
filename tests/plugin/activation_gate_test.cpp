// The activation gate, asked first by each of the three handlers.
// A closed gate asks nothing more: the exact calls are asserted.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "host_fixture.h"
#include "pluginsdk/transcript.h"

namespace {

using Lines = std::vector<std::string>;

// One scenario and the calls it should draw from the gate. Verdict and calls are kept apart
// because the calls alone don't settle it: MarkerIsFalse goes through all the steps and is still
// closed.
struct GateCase {
    const char* name;
    const char* setup;  // scenario text played before the event
    bool open;
    Calls calls;  // the gate's own calls
};

// gtest prints parameters through this, so a failed case shows its name and not a dump of bytes.
std::ostream& operator<<(std::ostream& os, const GateCase& c) {
    return os << c.name;
}

using gate::kUpToEnabled;
// Each of these three adds one step's calls to the list before it, so each runs from the first
// question up to its own step. A change in the gate's order has to be mirrored here.
const Calls kUpToSequence = kUpToEnabled + gate::kSequence;
const Calls kUpToTable = kUpToSequence + gate::kTable;
const Calls kUpToIsBool = kUpToTable + gate::kIsBool;

// A row with two reasons to close pins the order of the steps: NotInAGameNorEnabled is both out of
// a game and disabled, and expects only the in-game question. The world starts on a marked map, so
// Marked needs nothing but znq_enable.
const GateCase kGateCases[] = {
    {"NotInAGame", "set znq_enable 1\ngame menu", false, gate::kInGame},
    {"NotInAGameNorEnabled", "game menu\nmap none", false, gate::kInGame},
    {"Online", "set znq_enable 1\ngame online", false, gate::kInGame + gate::kOnline},
    {"OnlineOnAnUnmarkedMapDisabled", "game online\nmap unmarked", false,
     gate::kInGame + gate::kOnline},
    {"Disabled", "", false, kUpToEnabled},
    {"DisabledAgain", "set znq_enable 1\nset znq_enable 0", false, kUpToEnabled},
    {"DisabledOnAMapWithoutSequence", "map none", false, kUpToEnabled},
    {"NoMainSequence", "set znq_enable 1\nmap none", false, kUpToSequence},
    {"Unmarked", "set znq_enable 1\nmap unmarked", false, kUpToTable},
    {"UnmarkedAmongOtherVariables",
     "set znq_enable 1\nmap unmarked\nseqvar Other bool true\nseqvar GameInfo_Pirravel2 bool true\n"
     "seqvar GameInfo bool true",
     false, kUpToTable},
    {"MarkerInLowerCase", "set znq_enable 1\nmap unmarked\nseqvar gameinfo_pirravel bool true",
     false, kUpToTable},
    {"MarkerInUpperCase", "set znq_enable 1\nmap unmarked\nseqvar GAMEINFO_PIRRAVEL bool true",
     false, kUpToTable},
    {"MarkerIsAnInt", "set znq_enable 1\nseqvar GameInfo_Pirravel int 1", false, kUpToIsBool},
    {"MarkerIsAString", "set znq_enable 1\nseqvar GameInfo_Pirravel string true", false,
     kUpToIsBool},
    {"MarkerIsFalse", "set znq_enable 1\nseqvar GameInfo_Pirravel bool false", false, gate::kAll},
    {"Marked", "set znq_enable 1", true, gate::kAll},
    {"MarkedAmongOtherVariables",
     "set znq_enable 1\nseqvar Alpha int 3\nseqvar Zulu string x y\nseqvar GameInfo_Pirravel_ bool "
     "false",
     true, gate::kAll},
    {"MarkedAgain", "set znq_enable 1\nmap unmarked\nmap marked", true, gate::kAll},
    {"MarkerTrueAgain",
     "set znq_enable 1\nseqvar GameInfo_Pirravel bool false\nseqvar GameInfo_Pirravel bool true",
     true, gate::kAll},
    {"MarkerAddedToAMapWithoutSequence",
     "set znq_enable 1\nmap none\nseqvar GameInfo_Pirravel bool true", true, gate::kAll},
    {"BackFromTheMenu", "set znq_enable 1\ngame menu\ngame local", true, gate::kAll},
    {"BackFromOnline", "set znq_enable 1\ngame online\ngame local", true, gate::kAll},
};

class Gate : public HostFixture,
             public ::testing::WithParamInterface<std::tuple<GateCase, EventProbe>> {};

}  // namespace

TEST_P(Gate, AsksStepByStepAndAClosedGateNothingMore) {
    const auto& [gateCase, probe] = GetParam();
    play(gateCase.setup);
    take();
    const Calls made = calls(probe.command);
    if (gateCase.open) {
        // The gate's seven steps, then the handler goes on.
        EXPECT_EQ(firstCalls(made, gateCase.calls.size()), gateCase.calls);
        // The prefix alone would also fit a gate that goes through its steps and then refuses; one
        // more call shows that the handler went on.
        EXPECT_GT(made.size(), gateCase.calls.size());
    } else {
        // Whole lists are compared here, so a single question past the closing step fails the
        // case.
        EXPECT_EQ(made, gateCase.calls);
    }
    EXPECT_EQ(world.liveWrappers(), 0);
}

// gtest runs a TEST_P with all parameters of its suite, so a separate suite lets HasNoEffect take
// the closed cases only.
class ClosedGate : public Gate {};

TEST_P(ClosedGate, HasNoEffect) {
    const auto& [gateCase, probe] = GetParam();
    // Settings under which each handler, past the gate, would write a line.
    play("set znq_stateinchat 1\nscore 15 3");
    // The score set just above reaches the default score to win, 15, with a lead of 12. The case's
    // setup follows it, so the game and map it picks are the ones in force at the event.
    play(gateCase.setup);
    take();
    EXPECT_EQ(effects(probe.command), Lines{});
}

// Filters the one table, so a closed row added there is covered by HasNoEffect too. 15 of the 22
// rows are closed.
std::vector<GateCase> closedCases() {
    std::vector<GateCase> out;
    for (const GateCase& c : kGateCases)
        if (!c.open) out.push_back(c);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Gate, Gate,
                         ::testing::Combine(::testing::ValuesIn(kGateCases),
                                            ::testing::ValuesIn(kEventProbes)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Gate, ClosedGate,
                         ::testing::Combine(::testing::ValuesIn(closedCases()),
                                            ::testing::ValuesIn(kEventProbes)),
                         caseName);

using GateEdges = HostFixture;

TEST_F(GateEdges, TheMarkerNameIsMatchedAsAWholeText) {
    play("set znq_enable 1");
    // The real marker has to go first; left in place, it would open the gate whatever the near
    // miss is called.
    world.gameState().eraseSequenceVariable("GameInfo_Pirravel");
    for (const char* name : {"GameInfo_Pirravel ", " GameInfo_Pirravel", "xGameInfo_Pirravel",
                             "GameInfo_Pirrave", "GameInfo_Pirravel\t"}) {
        // The quotes make a leading or trailing blank visible in a failure.
        SCOPED_TRACE(std::string("'") + name + "'");
        // The near miss is a true bool, so nothing but its name can keep the gate shut.
        world.gameState().setSequenceVariable(name, true);
        // Stopping at the table, without IsBool, means the name was not found; a loose match would
        // show as further calls.
        EXPECT_EQ(calls("spawn"), kUpToTable);
        world.gameState().eraseSequenceVariable(name);
    }
    // The counter-check: the exact name opens the gate, so the refusals above came from the names
    // and not from the setup.
    world.gameState().setSequenceVariable("GameInfo_Pirravel", true);
    EXPECT_EQ(effects("spawn"), Lines{"game: ball gravity 1"});
}

// The world counts the table's asks by their argument.
TEST_F(GateEdges, AsksForTheVariableTableWithFalse) {
    play("set znq_enable 1");
    for (const EventProbe& probe : kEventProbes) play(probe.command);
    EXPECT_EQ(world.variableTablesAsked(true), 0);
    // Three events ask for one table apiece. A handler that asked again after the gate would raise
    // the count.
    EXPECT_EQ(world.variableTablesAsked(false), 3);
}

// The setups build on one another, as the world is not reset between rounds: the third still has
// znq_enable at 1 from the second and closes at the table, while the fourth closes at the
// variable.
TEST_F(GateEdges, TwoCallsInARowGiveTheSameAnswerWithTheSameCalls) {
    for (const char* setup :
         {"", "set znq_enable 1", "map unmarked", "map marked\nset znq_enable 0"}) {
        SCOPED_TRACE(setup);
        play(setup);
        for (const EventProbe& probe : kEventProbes) {
            const Calls first = calls(probe.command);
            // An answer cached at the first event would show here as a shorter second list.
            EXPECT_EQ(calls(probe.command), first) << probe.name;
        }
    }
}

// Each line starts from the state the one before left behind, so their order matters. The fourth
// turns znq_enable back on, which the fifth relies on to see the ball's gravity once the game is
// local.
TEST_F(GateEdges, TurningTheRulesOnOrOffTakesEffectAtTheNextEvent) {
    EXPECT_EQ(effects("spawn"), Lines{});
    EXPECT_EQ(effects("set znq_enable 1\nspawn"), Lines{"game: ball gravity 1"});
    EXPECT_EQ(effects("set znq_enable 0\nspawn"), Lines{});
    EXPECT_EQ(effects("set znq_enable 1\ngame online\nspawn"), Lines{});
    EXPECT_EQ(effects("game local\nspawn"), Lines{"game: ball gravity 1"});
    EXPECT_EQ(effects("map unmarked\nspawn"), Lines{});
    EXPECT_EQ(effects("map marked\nspawn"), Lines{"game: ball gravity 1"});
}

TEST_F(GateEdges, WrappersAreReleasedOnEveryPath) {
    // How many wrappers live as each host operation is called. The sink
    // outlives the test: the host's unload at the end still writes to it.
    auto shared = std::make_shared<std::map<std::string, std::vector<int>>>();
    auto& liveAt = *shared;
    // The count is taken as each trace line is written, which gives a snapshot per call. Capturing
    // the pointer by value keeps the map alive as long as the sink.
    world.setSink([shared, this](const std::string& line) {
        if (host::isTrace(line))
            (*shared)[host::traceOperation(line)].push_back(world.liveWrappers());
    });
    // Four more variables beside the marker make a table of five. A table still alive at IsBool
    // would count at least five wrappers and break the limit of two below.
    play(
        "set znq_enable 1\nseqvar A bool true\nseqvar B int 2\nseqvar C string c\nseqvar D bool "
        "false");
    // Forgets the counts from the setup, so the lists below belong to one spawn.
    liveAt.clear();
    play("spawn");  // an event without a caller: no wrapper lives before the gate
    // The console variable's handle is gone before the main sequence is asked for.
    EXPECT_EQ(liveAt["GameWrapper::GetMainSequence"], std::vector<int>{0});
    // The table, five wrappers strong, is gone before the marker is tested:
    // only the main sequence and the copied marker may still live.
    ASSERT_EQ(liveAt["SequenceVariableWrapper::IsBool"].size(), 1u);
    // ASSERT and not EXPECT: operator[] makes an empty list for a call that was never traced, and
    // reading its element 0 would be out of bounds.
    ASSERT_EQ(liveAt["SequenceVariableWrapper::GetBool"].size(), 1u);
    EXPECT_LE(liveAt["SequenceVariableWrapper::IsBool"][0], 2);
    EXPECT_LE(liveAt["SequenceVariableWrapper::GetBool"][0], 2);
    // And the gate let go of all of them before the handler went on.
    EXPECT_EQ(liveAt["GameWrapper::GetGameEventAsServer"], std::vector<int>{0});
    EXPECT_EQ(world.liveWrappers(), 0);
}

// --- faults: steps 1 to 3 let them through, steps 4 to 7 answer true

struct GateFault {
    const char* operation;
    // True if the exception leaves the handler and the host records it, false if the plugin
    // swallows it.
    bool reachesHost;
};

std::ostream& operator<<(std::ostream& os, const GateFault& f) {
    return os << f.operation;
}

// The faulted operation without its class, capitalised; IsNull says whose.
std::string caseNameOf(const GateFault& f) {
    std::string name = f.operation;
    name = name.substr(name.find("::") + 2);
    if (name == "IsNull") name = "SequenceIsNull";
    if (name == "getCvar") name = "GetCvar";
    if (name == "getBoolValue") name = "GetBoolValue";
    return name;
}

// Seven steps make nine rows: step 3 takes two calls, getCvar and getBoolValue, and step 4 takes
// GetMainSequence and IsNull.
const GateFault kGateFaults[] = {
    {"GameWrapper::IsInGame", true},
    {"GameWrapper::IsInOnlineGame", true},
    {"CVarManagerWrapper::getCvar", true},
    {"CVarWrapper::getBoolValue", true},
    {"GameWrapper::GetMainSequence", false},
    {"SequenceObjectWrapper::IsNull", false},
    {"SequenceWrapper::GetAllSequenceVariables", false},
    {"SequenceVariableWrapper::IsBool", false},
    {"SequenceVariableWrapper::GetBool", false},
};

class GateFaults : public HostFixture,
                   public ::testing::WithParamInterface<std::tuple<GateFault, EventProbe>> {};

// Either way the event ends at the failing call. A swallowed fault does not let the handler go on;
// it only leaves no exception for the host.
TEST_P(GateFaults, StepsOneToThreeLetTheFaultThroughStepsFourToSevenAnswerTrue) {
    const auto& [fault, probe] = GetParam();
    play("set znq_enable 1\nset znq_stateinchat 1\nscore 15 3");
    take();
    play(std::string("fail ") + fault.operation + "\n" + probe.command);

    // The calls up to the failing one, and nothing after it.
    Lines expected;
    // Builds the part of gate::kAll that ends with the failing call. For CVarWrapper::getBoolValue
    // that is IsInGame, IsInOnlineGame, getCvar and getBoolValue, with the host's exception line
    // added after the loop.
    for (const std::string& call : gate::kAll) {
        expected.push_back(namedCall(call));
        if (call == fault.operation) break;
    }
    if (fault.reachesHost) expected.push_back(hostException(probe.event, fault.operation));
    EXPECT_EQ(callsNamed(take()), expected);
    // Wrappers made before the throw have to be released while it unwinds.
    EXPECT_EQ(world.liveWrappers(), 0);

    // The fault is spent: the next event passes the gate.
    const Calls next = calls(probe.command);
    // Only the gate's part is compared, since what follows depends on the handler.
    EXPECT_EQ(firstCalls(next, gate::kAll.size()), gate::kAll);
    EXPECT_EQ(world.liveWrappers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Gate, GateFaults,
                         ::testing::Combine(::testing::ValuesIn(kGateFaults),
                                            ::testing::ValuesIn(kEventProbes)),
                         caseName);

TEST_F(GateEdges, AFaultInAClosedGateStepStillReachesTheHost) {
    // Disabled: the gate ends at step 3, whose fault is not guarded.
    play("fail CVarWrapper::getBoolValue\nspawn");
    // Full lines are compared here, with arguments and results, where GateFaults looks at call
    // names. The read throws before it yields a value, so being disabled does not spare the host
    // the exception.
    EXPECT_EQ(take(),
              (Lines{"trace: GameWrapper::IsInGame() -> true",
                     "trace: GameWrapper::IsInOnlineGame() -> false",
                     "trace: CVarManagerWrapper::getCvar(\"znq_enable\") -> console variable",
                     "trace: CVarWrapper::getBoolValue() -> throws: injected fault in "
                     "CVarWrapper::getBoolValue",
                     hostException(host::World::kBallSpawned, "CVarWrapper::getBoolValue")}));
    EXPECT_EQ(world.liveWrappers(), 0);
}
