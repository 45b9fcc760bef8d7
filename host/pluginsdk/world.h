#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "bakkesmod/sdk_api.h"
#include "pluginsdk/console_registry.h"
#include "pluginsdk/fault_injector.h"
#include "pluginsdk/game_state.h"
#include "pluginsdk/handles.h"
#include "pluginsdk/hook_registry.h"
#include "pluginsdk/host_error.h"
#include "pluginsdk/node.h"
#include "pluginsdk/output.h"
#include "pluginsdk/wrapper_counts.h"

// The simulated game: one in-memory match that the host library's wrappers
// read and act on. Scenarios and tests drive it directly; the plugin reaches
// it only through the wrappers.
namespace host {

// The world composes one part per concern; what the host and the tests do
// most goes through it, the rest through the part that holds it.
class SDK_API World {
public:
    using HookObserver = std::function<void(const HookRun& run)>;
    // Told of every host call as it is made, and whether it was made to throw.
    using CallObserver = std::function<void(const char* operation, bool faulted)>;
    // Told on the host's thread as each call into the module begins and once
    // it has ended: "getPlugin", "onLoad", hook "EVENT", "onUnload", ...
    using ModuleCallObserver = std::function<void(const std::string& call, bool ended)>;
    // Told on the module's thread as it enters a host call and as it leaves
    // it, so that what the host does for it is told apart from its own.
    using HostCallObserver = std::function<void(bool entering)>;

    static constexpr const char* kMatchStarted = "Function TAGame.GameEvent_TA.EventMatchStarted";
    static constexpr const char* kBallSpawned = "Function TAGame.GameEvent_Soccar_TA.OnBallSpawned";
    static constexpr const char* kGoalScored =
        "Function TAGame.PlayerController_TA.NotifyGoalScored";

    // A world whose map is marked by `mapMarker` (see GameState).
    explicit World(std::string mapMarker)
        : gameState_(*this, handles_.nothing, std::move(mapMarker)) {}
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- the parts
    GameState& gameState() { return gameState_; }
    const GameState& gameState() const { return gameState_; }
    ConsoleRegistry& consoleRegistry() { return console_; }
    HookRegistry& hookRegistry() { return hooks_; }
    WrapperCounts& wrapperCounts() { return counts_; }

    // --- game events; an exception leaving a hook is reported, not raised
    void startMatch();         // scores to 0, then the match-start event
    void spawnBall();          // a new ball when the server has one, then the spawn event
    void scoreGoal(int side);  // the side's score up by one, then notifyGoal()
    void notifyGoal();         // the goal event once per local player controller
    void fire(std::string_view event, Node* caller = nullptr);

    // --- the host console
    void setCvar(const std::string& name, const std::string& value) { console_.set(name, value); }
    const ConsoleVariable* findCvar(std::string_view name) const { return console_.find(name); }
    const std::vector<CvarRegistration>& registrations() const { return console_.registrations(); }

    // --- hooks
    std::vector<HookInfo> hooks() const { return hooks_.list(); }
    void clearHooks() { hooks_.clear(); }

    // --- the two handles the host gives a plugin
    std::uintptr_t gameAddress() { return handles_.game.address(); }
    std::uintptr_t consoleAddress() { return handles_.console.address(); }

    // --- instrumentation
    void setSink(Output::Sink sink) { output_.setSink(std::move(sink)); }
    void setTracing(bool on) { output_.setTracing(on); }
    void emit(const std::string& line) const { output_.emit(line); }
    // What the world wrote is handed to its file before each call into the
    // module, so that a module that crashes or hangs there leaves it behind.
    void setFlush(Output::Flush flush) { output_.setFlush(std::move(flush)); }
    void beforeModuleCall() const { output_.flush(); }
    void setHookObserver(HookObserver observer) { hookObserver_ = std::move(observer); }
    void setCallObserver(CallObserver observer) { callObserver_ = std::move(observer); }
    void setModuleCallObserver(ModuleCallObserver observer) {
        moduleCallObserver_ = std::move(observer);
    }
    void setHostCallObserver(HostCallObserver observer) { hostCallObserver_ = std::move(observer); }
    // A call into the module begins or has ended (see ModuleCall): its
    // thread is from then on the one the module may call the host on.
    void enteringModule(const std::string& call);
    void leftModule(const std::string& call);
    // A host call made on a thread other than the one that last called the
    // module is refused: the promise it breaks is kept, to be taken on the
    // host's thread, and HostError thrown on the caller's.
    void refuseOffThread(const char* operation);
    std::vector<std::string> takeOffThreadCalls();
    void hostCall(bool entering) const {
        if (hostCallObserver_) hostCallObserver_(entering);
    }
    int liveWrappers() const { return counts_.live(); }
    int variableTablesAsked(bool includeOutputs) const {
        return counts_.tablesAsked(includeOutputs);
    }
    // The nth call from now on of the operation throws; see FaultInjector.
    void injectFault(const std::string& operation, int nth = 1,
                     FaultKind kind = FaultKind::standard) {
        faults_.inject(operation, nth, kind);
    }
    void clearFaults() { faults_.clear(); }
    static std::span<const char* const> operations() { return FaultInjector::operations(); }
    static bool isOperation(std::string_view name) { return FaultInjector::isOperation(name); }
    // Every host operation starts here: thrown when a fault is due. Whether
    // its call is traced is the caller's, which knows what passes.
    void enter(const char* operation) {
        counts_.calling(operation);
        if (!callObserver_) {
            faults_.check(operation);
            return;
        }
        try {
            faults_.check(operation);
        } catch (...) {
            callObserver_(operation, true);
            throw;
        }
        callObserver_(operation, false);
    }
    bool tracing() const { return output_.tracing(); }

private:
    // The counts outlive the parts holding wrappers, whose end they count.
    WrapperCounts counts_;
    Output output_;
    FaultInjector faults_;
    Handles handles_{*this};
    GameState gameState_;
    ConsoleRegistry console_{*this, handles_.nothing};
    HookRegistry hooks_;
    HookObserver hookObserver_;
    CallObserver callObserver_;
    ModuleCallObserver moduleCallObserver_;
    HostCallObserver hostCallObserver_;
    std::atomic<std::thread::id> callingThread_{std::this_thread::get_id()};
    // The call the calling thread made last, and the refused calls: written
    // by other threads too.
    std::mutex offThreadMutex_;
    std::string lastModuleCall_;
    std::vector<std::string> offThreadCalls_;
    int params_ = 0;  // stands in for an event's parameter block
};

}  // namespace host
