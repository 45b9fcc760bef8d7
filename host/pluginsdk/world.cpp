/*
 * Runs the simulated match's events and polices which thread may call the host. A game event
 * changes the game state first and then fires, so handlers see the new state. Firing runs the
 * matching hooks in turn, and an exception from one becomes a transcript line while the next still
 * runs. Entering the module records the calling thread, which refuseOffThread compares against.
 */
#include "pluginsdk/world.h"

#include "pluginsdk/guarded_call.h"
#include "pluginsdk/transcript.h"

namespace host {

void World::startMatch() {
    gameState_.restart();
    fire(kMatchStarted);
}

void World::spawnBall() {
    gameState_.spawnBall();
    fire(kBallSpawned);
}

void World::scoreGoal(int side) {
    gameState_.addGoal(side);
    notifyGoal();
}

void World::notifyGoal() {
    // With two local controllers one goal fires the event twice; with none, no handler hears of
    // it.
    for (const auto& controller : gameState_.controllers()) fire(kGoalScored, controller.get());
}

void World::fire(std::string_view event, Node* caller) {
    const std::uintptr_t who = (caller ? *caller : handles_.nothing).address();
    // By index: a handler may add or remove hooks while the event runs.
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_.eventAt(i) != event) continue;
        // Only an observer is told of the run: without one its event is not copied.
        HookRun run{hookObserver_ ? std::string(event) : std::string(), false, false,
                    counts_.live()};
        if (hookObserver_) hookObserver_(run);
        // The caller's wrapper is the host's own making, not a call's.
        counts_.calling(nullptr);
        constexpr std::string_view kHook = "hook \"";
        std::string name;
        name.reserve(kHook.size() + event.size() + 1);
        name.append(kHook).append(event).push_back('"');
        if (const auto what =
                guarded(*this, std::move(name), [&] { hooks_.call(i, who, &params_); })) {
            run.threw = true;
            emit(hookExceptionLine(event, *what));
        }
        // The handler's last host call is still set as the maker; cleared, it is not credited with
        // wrappers the host makes next.
        counts_.calling(nullptr);
        run.ended = true;
        run.liveWrappers = counts_.live();
        if (hookObserver_) hookObserver_(run);
    }
}

void World::enteringModule(const std::string& call) {
    callingThread_ = std::this_thread::get_id();
    {
        const std::lock_guard lock(offThreadMutex_);
        lastModuleCall_ = call;
    }
    if (moduleCallObserver_) moduleCallObserver_(call, false);
}

void World::leftModule(const std::string& call) {
    if (moduleCallObserver_) moduleCallObserver_(call, true);
}

void World::refuseOffThread(const char* operation) {
    if (std::this_thread::get_id() == callingThread_.load()) return;
    const std::lock_guard lock(offThreadMutex_);
    // The refusal is stored before the throw, so it is kept even if the module catches the
    // exception.
    offThreadCalls_.push_back(offThreadCallText(operation, lastModuleCall_));
    throw HostError(offThreadCalls_.back());
}

std::vector<std::string> World::takeOffThreadCalls() {
    const std::lock_guard lock(offThreadMutex_);
    // The list is emptied under the same lock, so each refusal is handed out once.
    return std::exchange(offThreadCalls_, {});
}

}  // namespace host
