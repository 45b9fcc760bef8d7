#include "pluginsdk/fault_injector.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "pluginsdk/host_error.h"
#include "pluginsdk/quoted.h"
#include "pluginsdk/transcript.h"

namespace host {

namespace {

// Every host operation a plugin can call, in the order the SDK headers
// declare them, header by header.
constexpr const char* kOperations[] = {
    // actors.h
    "ActorWrapper::IsNull",
    "BallWrapper::SetBallGravityScale",
    "ServerWrapper::GetBall",
    "ServerWrapper::GetTeams",
    "ServerWrapper::EndGame",
    "ServerWrapper::StartOvertime",
    "ServerWrapper::StartNewGame",
    // console.h
    "CVarWrapper::getBoolValue",
    "CVarWrapper::getIntValue",
    "CVarWrapper::getFloatValue",
    "CVarManagerWrapper::registerCvar",
    "CVarManagerWrapper::getCvar",
    "CVarManagerWrapper::log",
    // game.h
    "GameWrapper::IsInGame",
    "GameWrapper::IsInOnlineGame",
    "GameWrapper::GetGameEventAsServer",
    "GameWrapper::GetMainSequence",
    "GameWrapper::LogToChatbox",
    "GameWrapper::HookEventPost",
    "GameWrapper::HookEventWithCallerPost",
    "GameWrapper::UnhookEventPost",
    // sequences.h
    "SequenceVariableWrapper::IsBool",
    "SequenceVariableWrapper::GetBool",
    "SequenceObjectWrapper::IsNull",
    "SequenceWrapper::GetAllSequenceVariables",
    // teams.h
    "TeamWrapper::GetScore",
    "TeamWrapper::SetScore",
    "ArrayWrapper::Count",
    "ArrayWrapper::Get",
};

}  // namespace

std::span<const char* const> FaultInjector::operations() {
    return kOperations;
}

bool FaultInjector::isOperation(std::string_view name) {
    return std::find(std::begin(kOperations), std::end(kOperations), name) != std::end(kOperations);
}

void FaultInjector::inject(const std::string& operation, int nth, FaultKind kind) {
    if (!isOperation(operation)) throw HostError(quoted(operation) + " is no host operation");
    if (nth < 1) throw HostError("a fault is injected at call 1 or later");
    Pending& pending = pending_[operation];
    pending.due.emplace(pending.calls + nth, kind);
}

void FaultInjector::check(const char* operation) {
    // Most runs inject nothing, and every host call passes here.
    if (pending_.empty()) return;
    const auto it = pending_.find(std::string_view(operation));
    if (it == pending_.end()) return;
    // Every pending fault of the operation counts this call, also when an
    // earlier one is due at it; the first injected of those due decides.
    Pending& pending = it->second;
    ++pending.calls;
    const auto first = pending.due.begin();
    if (first->first != pending.calls) return;
    const FaultKind due = first->second;
    pending.due.erase(first, pending.due.upper_bound(pending.calls));
    if (pending.due.empty()) pending_.erase(it);
    if (due == FaultKind::foreign) throw ForeignFault{operation};
    throw std::runtime_error(injectedFault(operation));
}

}  // namespace host
