/*
 * Hears about each handler run and each host call of a world and turns broken promises into host
 * lines. Host calls come in through the call observer, which files them by whether a handler is
 * under way; hookRun judges a handler's calls as it returns, and step judges those of a load or
 * unload. Lines go through tell, which also counts them.
 */
#include "scenario/promise_lines.h"

#include <utility>

#include "pluginsdk/transcript.h"

namespace host {

PromiseWatch::PromiseWatch(World& world, MaySwallow maySwallow)
    : world_(world), maySwallow_(std::move(maySwallow)) {
    world_.wrapperCounts().trackOrigins(true);
    world_.setHookObserver([this](const HookRun& run) { hookRun(run); });
    world_.setCallObserver([this](const char* operation, bool faulted) {
        if (faulted && !inHook_) stepFaults_.emplace_back(operation);
        // Taken before the call is appended, so the stored size is the index the call is about to
        // get in calls_.
        if (faulted && inHook_) faulted_.push_back(calls_.size());
        calls_.emplace_back(operation);
    });
}

PromiseWatch::~PromiseWatch() {
    // Both observers capture this, so they are replaced by empty ones before the object goes away.
    world_.setHookObserver({});
    world_.setCallObserver({});
}

void PromiseWatch::hookRun(const HookRun& run) {
    offThreadCalls();
    const int tables = world_.variableTablesAsked(true);
    inHook_ = !run.ended;
    if (!run.ended) {
        tablesBefore_ = tables;
        calls_.clear();
        faulted_.clear();
        return;
    }
    if (tables != tablesBefore_) tell(tableWithOutputsLine(run.event));
    if (run.liveWrappers != 0)
        tell(wrappersAliveLine(run.event, run.liveWrappers, world_.wrapperCounts().liveByOrigin()));
    // With faults at positions 1 and 3 and an exception leaving, only 1 counts as swallowed, and
    // maySwallow_ gets the first two calls, the faulted one last.
    for (const std::size_t at : swallowed(faulted_, run.threw)) {
        if (!maySwallow_(run.event, std::span(calls_).first(at + 1), at))
            tell(swallowedFaultLine(run.event, calls_[at]));
    }
}

void PromiseWatch::watch(ScenarioRunner& runner) {
    runner.setStepObserver(
        [this](ScenarioRunner::Step s, bool ended, bool threw) { step(s, ended, threw); });
}

// onLoad and onUnload may swallow no fault: each must fail its step.
void PromiseWatch::step(ScenarioRunner::Step step, bool ended, bool threw) {
    offThreadCalls();
    if (ended) {
        const char* name = step == ScenarioRunner::Step::load ? "onLoad" : "onUnload";
        for (const std::string& operation : swallowed(stepFaults_, threw))
            tell(swallowedStepFaultLine(name, operation));
    }
    // Cleared at both ends of a step, so a fault from between steps isn't blamed on the next one.
    stepFaults_.clear();
}

void PromiseWatch::offThreadCalls() {
    for (const std::string& text : world_.takeOffThreadCalls()) tell(offThreadCallLine(text));
}

void PromiseWatch::afterUnload() {
    offThreadCalls();
    if (world_.liveWrappers() != 0)
        tell(wrappersAfterUnloadLine(world_.liveWrappers(), world_.wrapperCounts().liveByOrigin()));
}

void PromiseWatch::tell(const std::string& line) {
    ++broken_;
    world_.emit(line);
}

}  // namespace host
