#include "world.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <utility>

#include <fmt/format.h>

#include "exception_text.h"
#include "number_text.h"
#include "quoted.h"
#include "transcript.h"

namespace host {

namespace {

// Every host operation a plugin can call, named by the class that offers it.
constexpr const char* kOperations[] = {
    "CVarManagerWrapper::registerCvar",
    "CVarManagerWrapper::getCvar",
    "CVarManagerWrapper::log",
    "CVarWrapper::getBoolValue",
    "CVarWrapper::getIntValue",
    "CVarWrapper::getFloatValue",
    "GameWrapper::IsInGame",
    "GameWrapper::IsInOnlineGame",
    "GameWrapper::GetGameEventAsServer",
    "GameWrapper::GetMainSequence",
    "GameWrapper::LogToChatbox",
    "GameWrapper::HookEventPost",
    "GameWrapper::HookEventWithCallerPost",
    "GameWrapper::UnhookEventPost",
    "ServerWrapper::GetBall",
    "ServerWrapper::GetTeams",
    "ServerWrapper::EndGame",
    "ServerWrapper::StartOvertime",
    "ServerWrapper::StartNewGame",
    "ArrayWrapper::Count",
    "ArrayWrapper::Get",
    "TeamWrapper::GetScore",
    "TeamWrapper::SetScore",
    "BallWrapper::SetBallGravityScale",
    "ActorWrapper::IsNull",
    "SequenceObjectWrapper::IsNull",
    "SequenceWrapper::GetAllSequenceVariables",
    "SequenceVariableWrapper::IsBool",
    "SequenceVariableWrapper::GetBool",
};

}  // namespace

std::string_view phaseName(Phase p) {
    switch (p) {
        case Phase::Playing: return "playing";
        case Phase::Overtime: return "overtime";
        case Phase::Ended: return "ended";
    }
    return "?";
}

World::World() {
    setSequenceVariable("GameInfo_Pirravel", true);
    setPlayers(1);
}

World::~World() = default;

std::span<const char* const> World::operations() {
    return kOperations;
}

void World::setMainSequence(bool exists) {
    if (!exists) {
        if (mainSequence_) retire(std::move(mainSequence_));
        for (auto& [name, variable] : sequenceVariables_) retire(std::move(variable));
        sequenceVariables_.clear();
    } else if (!mainSequence_) {
        mainSequence_ = std::make_unique<Node>(*this, Node::Kind::Sequence);
    }
}

void World::setSequenceVariable(const std::string& name,
                                std::variant<bool, int, std::string> value) {
    setMainSequence(true);
    auto& slot = sequenceVariables_[name];
    if (!slot) slot = std::make_unique<SequenceVariable>(*this);
    slot->value = std::move(value);
}

void World::eraseSequenceVariable(const std::string& name) {
    const auto it = sequenceVariables_.find(name);
    if (it == sequenceVariables_.end()) return;
    retire(std::move(it->second));
    sequenceVariables_.erase(it);
}

void World::setPlayers(int count) {
    for (auto& controller : controllers_) retire(std::move(controller));
    controllers_.clear();
    for (int i = 0; i < count; ++i)
        controllers_.push_back(std::make_unique<Node>(*this, Node::Kind::Controller));
}

void World::startMatch() {
    score[0] = score[1] = 0;
    phase = Phase::Playing;
    fire(kMatchStarted);
}

void World::spawnBall() {
    if (ballExists) balls_.emplace_back(*this, Node::Kind::Ball);
    fire(kBallSpawned);
}

void World::scoreGoal(int side) {
    if (score[side] == std::numeric_limits<int>::max()) {
        throw HostError(
            fmt::format("side {} already has {} goals, the most a score holds", side, score[side]));
    }
    ++score[side];
    notifyGoal();
}

void World::notifyGoal() {
    for (auto& controller : controllers_) fire(kGoalScored, controller.get());
}

void World::fire(const std::string& event, Node* caller) {
    // By index: a handler may add or remove hooks while the event runs.
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].event != event) continue;
        HookRun run{event, false, false, liveWrappers_};
        if (hookObserver_) hookObserver_(run);
        try {
            if (hooks_[i].post) {
                auto callback = hooks_[i].post;
                callback(event);
            } else {
                auto callback = hooks_[i].withCaller;
                PlayerControllerWrapper who((caller ? *caller : nothing_).address());
                callback(who, &params_, event);
            }
        } catch (...) {
            run.threw = true;
            emit(hookExceptionLine(event, currentExceptionText()));
        }
        run.ended = true;
        run.liveWrappers = liveWrappers_;
        if (hookObserver_) hookObserver_(run);
    }
}

void World::setCvar(const std::string& name, const std::string& value) {
    auto it = cvars_.find(name);
    if (it == cvars_.end())
        throw HostError("console variable " + shown(name) + " is not registered");
    ConsoleVariable& cv = *it->second;
    // A variable whose values are numbers takes only a number.
    const bool numeric = cv.hasMin || cv.hasMax || wholeNumber(cv.defaultValue);
    if (!numeric) {
        cv.value = value;
        return;
    }
    auto number = wholeNumber(value);
    if (!number) {
        throw HostError("console variable " + shown(name) + " takes a number, not " +
                        quoted(value));
    }
    if (!cv.hasMin && !cv.hasMax) {
        cv.value = value;
        return;
    }
    float v = *number;
    if (cv.hasMin) v = std::max(v, cv.min);
    if (cv.hasMax) v = std::min(v, cv.max);
    cv.value = fmt::format("{}", v);
}

const ConsoleVariable* World::findCvar(std::string_view name) const {
    auto it = cvars_.find(name);
    return it == cvars_.end() ? nullptr : it->second.get();
}

ConsoleVariable& World::registerCvar(const CvarRegistration& r) {
    registrations_.push_back(r);
    auto& slot = cvars_[r.name];
    const bool existed = slot != nullptr;
    if (!existed) slot = std::make_unique<ConsoleVariable>(*this);
    ConsoleVariable& cv = *slot;
    cv.name = r.name;
    cv.defaultValue = r.defaultValue;
    cv.description = r.description;
    cv.searchable = r.searchable;
    cv.hasMin = r.hasMin;
    cv.min = r.min;
    cv.hasMax = r.hasMax;
    cv.max = r.max;
    cv.saveToCfg = r.saveToCfg;
    // A name registered again keeps the value it has.
    if (!existed) cv.value = r.defaultValue;
    return cv;
}

Node& World::cvar(const std::string& name) {
    auto it = cvars_.find(name);
    return it == cvars_.end() ? nothing_ : static_cast<Node&>(*it->second);
}

Node& World::server() {
    return serverExists ? server_ : nothing_;
}

Node& World::ball() {
    return ballExists && !balls_.empty() ? balls_.back() : nothing_;
}

Node& World::mainSequence() {
    return mainSequence_ ? *mainSequence_ : nothing_;
}

template <typename T>
void World::retire(std::unique_ptr<T> node) {
    // A wrapper the plugin kept past its call may still point here.
    node->kind = Node::Kind::Nothing;
    if constexpr (std::is_same_v<T, SequenceVariable>)
        retiredVariables_.push_back(std::move(node));
    else
        retiredNodes_.push_back(std::move(node));
}

std::vector<HookInfo> World::hooks() const {
    std::vector<HookInfo> out;
    for (const auto& h : hooks_)
        out.push_back({h.event, h.post ? HookKind::Post : HookKind::WithCallerPost});
    return out;
}

void World::addHook(std::string event, PostCallback cb) {
    hooks_.push_back({std::move(event), std::move(cb), {}});
}

void World::addHook(std::string event, CallerCallback cb) {
    hooks_.push_back({std::move(event), {}, std::move(cb)});
}

void World::removeHooks(const std::string& event) {
    std::erase_if(hooks_, [&](const Hook& h) { return h.event == event; });
}

void World::injectFault(const std::string& operation, int nth, FaultKind kind) {
    if (std::find(std::begin(kOperations), std::end(kOperations), operation) ==
        std::end(kOperations)) {
        throw HostError(quoted(operation) + " is no host operation");
    }
    if (nth < 1) throw HostError("a fault is injected at call 1 or later");
    PendingFaults& pending = faults_[operation];
    pending.due.emplace(pending.calls + nth, kind);
}

void World::emit(const std::string& line) {
    if (sink_) sink_(line);
}

void World::enter(const char* operation) {
    if (tracing_) emit(traceLine(operation));
    const auto it = faults_.find(std::string_view(operation));
    if (it == faults_.end()) return;
    // Every pending fault of the operation counts this call, also when an
    // earlier one is due at it; the first injected of those due decides.
    PendingFaults& pending = it->second;
    ++pending.calls;
    const auto first = pending.due.begin();
    if (first->first != pending.calls) return;
    const FaultKind due = first->second;
    pending.due.erase(first, pending.due.upper_bound(pending.calls));
    if (pending.due.empty()) faults_.erase(it);
    if (due == FaultKind::Foreign) throw ForeignFault{operation};
    throw std::runtime_error(injectedFault(operation));
}

}  // namespace host
