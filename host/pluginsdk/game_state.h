#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bakkesmod/sdk_api.h"
#include "bakkesmod/wrappers/sequences.h"
#include "pluginsdk/node.h"

namespace host {

enum class Phase { playing, overtime, ended };
SDK_API std::string_view phaseName(Phase p);

struct SequenceVariable : Node {
    SequenceVariable(World& w) : Node(w, Kind::variable) {}
    std::variant<bool, int, std::string> value;
};

struct Team : Node {
    Team(World& w, int s) : Node(w, Kind::team), side(s) {}
    int side;
};

// The match as scenarios set it up and the wrappers read and change it. A
// setter given what the game cannot hold throws HostError and changes
// nothing.
class SDK_API GameState {
public:
    using SequenceValue = std::variant<bool, int, std::string>;
    using VariableTable = std::map<std::string, SequenceVariableWrapper>;

    // A local game on a map whose main sequence holds `mapMarker` true, with
    // one player; `nothing` is what a wrapper of a missing thing refers to.
    // The marker is the plugin's, and the host is told it.
    GameState(World& world, Node& nothing, std::string mapMarker);
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;
    ~GameState();

    bool inGame() const { return inGame_; }
    void setInGame(bool on) { inGame_ = on; }
    bool online() const { return online_; }
    void setOnline(bool on) { online_ = on; }
    void setServer(bool exists) { serverExists_ = exists; }
    // How many of the two sides the server's team list holds: 0 to 2.
    int teamCount() const { return teamCount_; }
    void setTeamCount(int count);
    // Whether a ball spawns, and whether the server gives the last one.
    void setBall(bool exists) { ballExists_ = exists; }
    void spawnBall();

    // Sides are 0 and 1.
    int score(int side) const;
    void setScore(int side, int value);
    void addGoal(int side);  // HostError when the score is already the most it holds
    Phase phase() const { return phase_; }
    void setPhase(Phase p) { phase_ = p; }
    void restart();  // both scores 0, playing

    // The main-sequence variable that marks a map: held true, the map is
    // marked (the scenario language's `map marked`).
    const std::string& mapMarker() const { return mapMarker_; }
    void setMainSequence(bool exists);
    // Creates the main sequence when there is none.
    void setSequenceVariable(const std::string& name, SequenceValue value);
    void eraseSequenceVariable(const std::string& name);
    void setPlayers(int count);  // 0 or more

    // The nodes the wrappers hand out; nothing when the game has none.
    Node& server() { return serverExists_ ? server_ : nothing_; }
    Node& teamList() { return teamList_; }
    Team& team(int side);
    Node& ball();
    Node& mainSequence() { return mainSequence_ ? *mainSequence_ : nothing_; }
    const std::map<std::string, std::unique_ptr<SequenceVariable>>& sequenceVariables() const {
        return sequenceVariables_;
    }
    // The main sequence's variable table, kept until a variable comes or goes
    // so that each GetAllSequenceVariables is one copy of it. Its wrappers are
    // the host's own: they are not counted as live, the copies handed out are.
    const VariableTable& variableTable();
    // One per local player.
    const std::vector<std::unique_ptr<Node>>& controllers() const { return controllers_; }

private:
    // Nodes are never freed while the world lives, so a stale wrapper never
    // dangles: a node taken out of the game is retired and refers to nothing.
    template <typename T>
    void retire(std::unique_ptr<T> node);
    void dropVariableTable();

    World& world_;
    Node& nothing_;
    std::string mapMarker_;
    bool inGame_ = true;
    bool online_ = false;
    bool serverExists_ = true;
    int teamCount_ = 2;
    bool ballExists_ = true;
    std::array<int, 2> score_ = {0, 0};
    Phase phase_ = Phase::playing;
    Node server_;
    Node teamList_;
    std::array<Team, 2> teams_;
    // Each its own, so that its address holds: most games spawn none.
    std::vector<std::unique_ptr<Node>> balls_;
    std::vector<std::unique_ptr<Node>> controllers_;
    std::unique_ptr<Node> mainSequence_;
    std::map<std::string, std::unique_ptr<SequenceVariable>> sequenceVariables_;
    std::vector<std::unique_ptr<Node>> retiredNodes_;
    std::vector<std::unique_ptr<SequenceVariable>> retiredVariables_;
    // Last, so that it goes before the variables its wrappers refer to.
    std::optional<VariableTable> variableTable_;
};

}  // namespace host
