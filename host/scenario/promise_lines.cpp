#include "promise_lines.h"

#include <utility>

#include "transcript.h"

namespace host {

PromiseWatch::PromiseWatch(World& world, MaySwallow maySwallow)
    : world_(world), maySwallow_(std::move(maySwallow)) {
    world_.wrapperCounts().trackOrigins(true);
    world_.setHookObserver([this](const HookRun& run) { hookRun(run); });
    world_.setCallObserver([this](const char* operation, bool faulted) {
        if (faulted) faulted_.push_back(calls_.size());
        calls_.emplace_back(operation);
    });
}

PromiseWatch::~PromiseWatch() {
    world_.setHookObserver({});
    world_.setCallObserver({});
}

void PromiseWatch::hookRun(const HookRun& run) {
    const int tables = world_.variableTablesAsked(true);
    if (!run.ended) {
        tablesBefore_ = tables;
        calls_.clear();
        faulted_.clear();
        return;
    }
    if (tables != tablesBefore_) tell(tableWithOutputsLine(run.event));
    if (run.liveWrappers != 0)
        tell(wrappersAliveLine(run.event, run.liveWrappers, world_.wrapperCounts().liveByOrigin()));
    // The fault that left the handler is the last one made; any before it
    // was swallowed too.
    const std::size_t swallowed = faulted_.size() - (run.threw && !faulted_.empty() ? 1 : 0);
    for (std::size_t i = 0; i < swallowed; ++i) {
        const std::size_t at = faulted_[i];
        if (!maySwallow_(run.event, std::span(calls_).first(at + 1), at))
            tell(swallowedFaultLine(run.event, calls_[at]));
    }
}

void PromiseWatch::afterUnload() {
    if (world_.liveWrappers() != 0)
        tell(wrappersAfterUnloadLine(world_.liveWrappers(), world_.wrapperCounts().liveByOrigin()));
}

void PromiseWatch::tell(const std::string& line) {
    ++broken_;
    world_.emit(line);
}

}  // namespace host
