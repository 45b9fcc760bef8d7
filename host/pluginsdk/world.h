#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bakkesmod/sdk_api.h"
#include "bakkesmod/wrappers/player.h"

// The simulated game: one in-memory match that the host library's wrappers
// read and act on. Scenarios and tests drive it directly; the plugin reaches
// it only through the wrappers.
namespace host {

class World;

// What a wrapper's memory_address points at. Every node knows its world, so
// even a wrapper that refers to nothing can be traced and fail on demand.
struct Node {
    enum class Kind {
        Nothing,
        Game,
        Console,
        Server,
        TeamList,
        Team,
        Ball,
        Sequence,
        Variable,
        ConsoleVariable,
        Controller
    };
    Node(World& w, Kind k) : world(&w), kind(k) {}
    std::uintptr_t address() { return reinterpret_cast<std::uintptr_t>(this); }
    World* world;
    Kind kind;
};

struct ConsoleVariable : Node {
    ConsoleVariable(World& w) : Node(w, Kind::ConsoleVariable) {}
    std::string name, defaultValue, description;
    bool searchable = false, hasMin = false, hasMax = false, saveToCfg = false;
    float min = 0, max = 0;
    std::string value;
};

struct CvarRegistration {
    std::string name, defaultValue, description;
    bool searchable, hasMin;
    float min;
    bool hasMax;
    float max;
    bool saveToCfg;
    bool operator==(const CvarRegistration&) const = default;
};

struct SequenceVariable : Node {
    SequenceVariable(World& w) : Node(w, Kind::Variable) {}
    std::variant<bool, int, std::string> value;
};

struct Team : Node {
    Team(World& w, int s) : Node(w, Kind::Team), side(s) {}
    int side;
};

enum class Phase { Playing, Overtime, Ended };
SDK_API std::string_view phaseName(Phase p);

// A plain failure of the host or of a scenario command, reported to the user.
struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What an injected fault throws: a std::runtime_error, or an exception of no
// standard type, to prove that a guard really catches everything.
enum class FaultKind { Standard, Foreign };
struct ForeignFault {
    std::string operation;
};

enum class HookKind { Post, WithCallerPost };

struct HookInfo {
    std::string event;
    HookKind kind;
};

// One run of a hook callback as the host sees it, told to a hook observer
// once as it begins and once after it has ended and the host's own copy of
// the caller is gone.
struct HookRun {
    std::string event;
    bool ended = false;
    bool threw = false;    // ended: an exception left the callback
    int liveWrappers = 0;  // wrappers alive at that moment
};

class SDK_API World {
public:
    using Sink = std::function<void(const std::string& line)>;
    using PostCallback = std::function<void(std::string)>;
    using CallerCallback = std::function<void(PlayerControllerWrapper, void*, std::string)>;
    using HookObserver = std::function<void(const HookRun& run)>;

    static constexpr const char* kMatchStarted = "Function TAGame.GameEvent_TA.EventMatchStarted";
    static constexpr const char* kBallSpawned = "Function TAGame.GameEvent_Soccar_TA.OnBallSpawned";
    static constexpr const char* kGoalScored =
        "Function TAGame.PlayerController_TA.NotifyGoalScored";

    World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // --- the game, as scenarios set it up
    bool inGame = true;
    bool online = false;
    bool serverExists = true;
    int teamCount = 2;  // how many of the two sides the server's team list holds
    bool ballExists = true;
    int score[2] = {0, 0};
    Phase phase = Phase::Playing;

    void setMainSequence(bool exists);
    bool hasMainSequence() const { return mainSequence_ != nullptr; }
    // Creates the main sequence when there is none.
    void setSequenceVariable(const std::string& name, std::variant<bool, int, std::string> value);
    void eraseSequenceVariable(const std::string& name);
    void setPlayers(int count);
    int players() const { return static_cast<int>(controllers_.size()); }

    // --- game events; an exception leaving a hook is reported, not raised
    void startMatch();         // scores to 0, then the match-start event
    void spawnBall();          // a new ball when the server has one, then the spawn event
    void scoreGoal(int side);  // the side's score up by one, then notifyGoal()
    void notifyGoal();         // the goal event once per local player controller
    void fire(const std::string& event, Node* caller = nullptr);

    // --- the host console
    void setCvar(const std::string& name, const std::string& value);  // HostError if unknown
    const ConsoleVariable* findCvar(std::string_view name) const;
    const std::vector<CvarRegistration>& registrations() const { return registrations_; }

    // --- hooks
    std::vector<HookInfo> hooks() const;
    void clearHooks() { hooks_.clear(); }

    // --- the two handles the host gives a plugin
    std::uintptr_t gameAddress() { return game_.address(); }
    std::uintptr_t consoleAddress() { return console_.address(); }

    // --- instrumentation
    void setSink(Sink sink) { sink_ = std::move(sink); }
    void setTracing(bool on) { tracing_ = on; }
    void setHookObserver(HookObserver observer) { hookObserver_ = std::move(observer); }
    int liveWrappers() const { return liveWrappers_; }
    // How often the plugin asked the main sequence for its variable table,
    // by the includeOutputs argument it gave. The simulated sequence has no
    // output variables, so both give the same table and only this count
    // tells them apart.
    int variableTablesAsked(bool includeOutputs) const {
        return variableTablesAsked_[includeOutputs ? 1 : 0];
    }
    // The nth call from now on of the named operation throws instead of
    // acting. HostError when the name is no host operation.
    void injectFault(const std::string& operation, int nth = 1,
                     FaultKind kind = FaultKind::Standard);
    void clearFaults() { faults_.clear(); }
    static std::span<const char* const> operations();
    void emit(const std::string& line);

    // --- used by the wrapper implementations
    void enter(const char* operation);  // trace, then throw when a fault is due
    void wrapperCreated() { ++liveWrappers_; }
    void wrapperDestroyed() { --liveWrappers_; }
    void variableTableAsked(bool includeOutputs) { ++variableTablesAsked_[includeOutputs ? 1 : 0]; }
    Node& nothing() { return nothing_; }
    Node& server();  // nothing() when no server game event exists
    Node& teamList() { return teamList_; }
    Team& team(int side) { return teams_[side]; }
    Node& ball();
    Node& mainSequence();
    const std::map<std::string, std::unique_ptr<SequenceVariable>>& sequenceVariables() const {
        return sequenceVariables_;
    }
    ConsoleVariable& registerCvar(const CvarRegistration& r);
    Node& cvar(const std::string& name);  // nothing() when not registered
    void addHook(std::string event, PostCallback cb);
    void addHook(std::string event, CallerCallback cb);
    void removeHooks(const std::string& event);

private:
    struct Hook {
        std::string event;
        PostCallback post;
        CallerCallback withCaller;
    };
    // The faults of one operation, by the call (counted from the first
    // injection) at which each is due, in the order they were injected.
    struct PendingFaults {
        std::int64_t calls = 0;
        std::multimap<std::int64_t, FaultKind> due;
    };

    Node nothing_{*this, Node::Kind::Nothing};
    Node game_{*this, Node::Kind::Game};
    Node console_{*this, Node::Kind::Console};
    Node server_{*this, Node::Kind::Server};
    Node teamList_{*this, Node::Kind::TeamList};
    Team teams_[2] = {Team(*this, 0), Team(*this, 1)};
    // Nodes are never freed while the world lives, so a stale wrapper never
    // dangles: a node taken out of the game is retired and refers to nothing.
    template <typename T>
    void retire(std::unique_ptr<T> node);
    std::deque<Node> balls_;
    std::vector<std::unique_ptr<Node>> controllers_;
    std::unique_ptr<Node> mainSequence_;
    std::map<std::string, std::unique_ptr<SequenceVariable>> sequenceVariables_;
    std::vector<std::unique_ptr<Node>> retiredNodes_;
    std::vector<std::unique_ptr<SequenceVariable>> retiredVariables_;
    std::map<std::string, std::unique_ptr<ConsoleVariable>, std::less<>> cvars_;
    std::vector<CvarRegistration> registrations_;
    std::vector<Hook> hooks_;
    std::map<std::string, PendingFaults, std::less<>> faults_;
    Sink sink_;
    HookObserver hookObserver_;
    bool tracing_ = false;
    int liveWrappers_ = 0;
    int params_ = 0;  // stands in for an event's parameter block
    int variableTablesAsked_[2] = {0, 0};
};

// The world a wrapper's address belongs to, checked to be of the expected kind.
template <typename T = Node>
T& resolve(std::uintptr_t address, Node::Kind kind, const char* operation) {
    auto* node = reinterpret_cast<Node*>(address);
    if (node->kind != kind) {
        throw std::logic_error(std::string(operation) +
                               " called on a wrapper that refers to nothing");
    }
    return static_cast<T&>(*node);
}

}  // namespace host
