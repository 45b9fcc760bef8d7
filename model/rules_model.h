#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "model/console_model.h"
#include "pluginsdk/world.h"
#include "scenario/scenario.h"

// The rule set as a plain state machine, written from the rules alone and
// not from the module: the match state, the gate's inputs, the settings and
// the scores, and for each scenario command the lines the world must receive
// (with tracing on), in order.
//
// The model is the independent oracle, so it keeps its own literal copy of
// what the plugin registers (the console variables with their defaults and
// bounds, the marker, the chat title) on purpose instead of reading the
// module's or the validator's: a slip in either shows as a disagreement.
// The events are the world's own names, as the host fires them.
namespace model {

// The line written for a command the host refuses (a scenario error).
inline constexpr const char* kRefused = "host: command refused";

class RulesModel {
public:
    // The world as the host sets it up with the module loaded: a local game
    // on a marked map, one player, a server with both sides at 0 : 0 and no
    // ball spawned yet.
    RulesModel() = default;
    // Without the trace lines, for a caller that drops them: making them
    // is most of the model's cost.
    explicit RulesModel(bool traced) : traced_(traced) {}

    // Plays one command; gives every line the world must receive for it.
    std::vector<std::string> apply(const host::Command& c);

    int score(int side) const { return score_[side]; }
    host::Phase phase() const { return phase_; }

private:
    struct Fault {
        std::string operation;
        int remaining;
    };
    // An injected fault thrown by a host operation.
    struct Injected {
        std::string operation;
    };

    // --- the host operations the plugin calls: trace, fault, effect
    void call(const char* operation);
    bool cvarBool(const char* name);
    int cvarInt(const char* name);
    float cvarFloat(const char* name);
    void log(const std::string& text);
    void chat(const std::string& message);
    bool serverIsNull();
    void setScore(int side, int value);
    void endGame();

    // --- events as the host fires them, and the plugin's handlers
    void fire(const char* event, void (RulesModel::*handler)());
    bool isInactive();
    void onMatchStarted();
    void onBallSpawned();
    void onGoalScored();
    void regularEnd();
    void overtimeEnd(int s0, int s1);

    // the world
    bool traced_ = true;
    bool inGame_ = true, online_ = false, serverExists_ = true, ballExists_ = true;
    bool ballSpawned_ = false;
    int teamCount_ = 2, players_ = 1;
    int score_[2] = {0, 0};
    host::Phase phase_ = host::Phase::playing;
    bool hasSequence_ = true;
    // Looked up by the marker's literal, which needs no text made for it.
    std::map<std::string, std::variant<bool, int, std::string>, std::less<>> sequence_{
        {"GameInfo_Pirravel", true}};
    ConsoleModel console_;
    std::vector<Fault> faults_;

    // the plugin
    bool inOvertime_ = false, gameEnded_ = false;
    static constexpr int kOvertimeGoalDifference = 2;

    std::vector<std::string> out_;
};

}  // namespace model
