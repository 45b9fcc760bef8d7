/*
 * Holds the match behind the wrappers: flags, scores, phase, and the nodes whose addresses
 * wrappers carry. Nodes are made as the game gains things; a controller, sequence or variable that
 * leaves it goes through retire, which keeps its memory, so old addresses stay readable. The
 * variable table is a cache over the sequence variables. Whatever adds or removes a variable drops
 * that table first, and the next variableTable call rebuilds it.
 */
#include "pluginsdk/game_state.h"

#include <limits>
#include <tuple>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "pluginsdk/host_error.h"
#include "pluginsdk/world.h"

namespace host {

namespace {

void checkSide(int side) {
    if (side != 0 && side != 1)
        throw HostError(fmt::format("no side {}: the sides are 0 and 1", side));
}

}  // namespace

std::string_view phaseName(Phase p) {
    switch (p) {
        case Phase::playing: return "playing";
        case Phase::overtime: return "overtime";
        case Phase::ended: return "ended";
    }
    // Reached only by a value outside the enumerators, such as one cast from an int.
    return "?";
}

GameState::GameState(World& world, Node& nothing, std::string mapMarker)
    : world_(world),
      nothing_(nothing),
      mapMarker_(std::move(mapMarker)),
      server_(world, Node::Kind::server),
      teamList_(world, Node::Kind::teamList),
      teams_{Team(world, 0), Team(world, 1)} {
    // Storing the marker also creates the main sequence, through setMainSequence(true).
    setSequenceVariable(mapMarker_, true);
    setPlayers(1);
}

GameState::~GameState() {
    dropVariableTable();
}

void GameState::setTeamCount(int count) {
    if (count < 0 || count > 2)
        throw HostError(fmt::format("a team list holds 0 to 2 sides, not {}", count));
    teamCount_ = count;
}

void GameState::spawnBall() {
    if (ballExists_) balls_.push_back(std::make_unique<Node>(world_, Node::Kind::ball));
}

int GameState::score(int side) const {
    checkSide(side);
    return score_[side];
}

void GameState::setScore(int side, int value) {
    checkSide(side);
    score_[side] = value;
}

void GameState::addGoal(int side) {
    checkSide(side);
    // Checked before the increment, since overflowing a signed int is undefined behaviour; the
    // score stays as it was.
    if (score_[side] == std::numeric_limits<int>::max()) {
        throw HostError(fmt::format("side {} already has {} goals, the most a score holds", side,
                                    score_[side]));
    }
    ++score_[side];
}

void GameState::restart() {
    score_ = {0, 0};
    phase_ = Phase::playing;
}

// Taking the sequence away retires its variables too, the map marker among them; turning it on
// again starts with none. Asking for a sequence that exists changes nothing.
void GameState::setMainSequence(bool exists) {
    if (!exists) {
        if (mainSequence_) retire(std::move(mainSequence_));
        dropVariableTable();
        for (auto& [name, variable] : sequenceVariables_) retire(std::move(variable));
        sequenceVariables_.clear();
    } else if (!mainSequence_) {
        mainSequence_ = std::make_unique<Node>(world_, Node::Kind::sequence);
    }
}

void GameState::setSequenceVariable(const std::string& name, SequenceValue value) {
    setMainSequence(true);
    auto& slot = sequenceVariables_[name];
    if (!slot) {
        // Only a new name outdates the table. Its wrappers are built from addresses, so a new
        // value in an existing variable leaves it valid.
        dropVariableTable();
        slot = std::make_unique<SequenceVariable>(world_);
    }
    slot->value = std::move(value);
}

void GameState::eraseSequenceVariable(const std::string& name) {
    const auto it = sequenceVariables_.find(name);
    if (it == sequenceVariables_.end()) return;
    dropVariableTable();
    // Retiring moves the pointer out and leaves a null slot, so the entry must be erased before
    // anything reads it.
    retire(std::move(it->second));
    sequenceVariables_.erase(it);
}

void GameState::setPlayers(int count) {
    if (count < 0) throw HostError(fmt::format("a game has 0 or more players, not {}", count));
    // Every controller is replaced, even when the count stays the same, so wrappers of the earlier
    // ones refer to nothing afterwards.
    for (auto& controller : controllers_) retire(std::move(controller));
    controllers_.clear();
    for (int i = 0; i < count; ++i)
        controllers_.push_back(std::make_unique<Node>(world_, Node::Kind::controller));
}

const GameState::VariableTable& GameState::variableTable() {
    if (!variableTable_) {
        // Built aside, so that a failed build keeps nothing.
        VariableTable table;
        for (const auto& [name, variable] : sequenceVariables_)
            table.emplace_hint(table.end(), std::piecewise_construct, std::forward_as_tuple(name),
                               std::forward_as_tuple(variable->address()));
        variableTable_ = std::move(table);
        // Held only once the table is in its final place, because hold takes each wrapper's
        // address; dropVariableTable must release the same addresses before the wrappers are
        // destroyed.
        for (const auto& [name, variable] : *variableTable_) world_.wrapperCounts().hold(&variable);
    }
    return *variableTable_;
}

void GameState::dropVariableTable() {
    if (!variableTable_) return;
    for (const auto& [name, variable] : *variableTable_) world_.wrapperCounts().release(&variable);
    variableTable_.reset();
}

Team& GameState::team(int side) {
    checkSide(side);
    return teams_[side];
}

Node& GameState::ball() {
    // The last ball spawned wins, but only while balls exist: after two spawns, setBall(false)
    // gives nothing, and setBall(true) gives the second again.
    return ballExists_ && !balls_.empty() ? *balls_.back() : nothing_;
}

// Changing the kind makes a later resolve of the old address throw instead of acting on a node
// that left the game.
template <typename T>
void GameState::retire(std::unique_ptr<T> node) {
    // A wrapper the plugin kept past its call may still point here.
    node->kind = Node::Kind::nothing;
    // Node has no virtual destructor, so a SequenceVariable must be deleted as its own type and
    // cannot share the vector of plain nodes.
    if constexpr (std::is_same_v<T, SequenceVariable>)
        retiredVariables_.push_back(std::move(node));
    else
        retiredNodes_.push_back(std::move(node));
}

}  // namespace host
