/*
 * Predicts, without the module, the lines a command should make the world receive and the game
 * state it should leave. A command first changes the host's side of the state, and a match start,
 * ball spawn or goal then runs the matching handler through fire. Handlers name each host
 * operation through call, in the order the plugin is expected to make them, which yields the trace
 * lines and lets planted faults come due. The order of calls is therefore part of the prediction,
 * even where the result would be the same.
 */
#include "model/rules_model.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include <fmt/format.h>

namespace model {

namespace {

constexpr const char* kTitle = "Zanquil Plugin";
constexpr const char* kMarker = "GameInfo_Pirravel";

}  // namespace

std::vector<std::string> RulesModel::apply(const host::Command& c) {
    using Op = host::Command::Op;
    out_.clear();
    switch (c.op) {
        case Op::set:
            if (!console_.set(c.variable, c.value)) out_.push_back(kRefused);
            break;
        case Op::game:
            inGame_ = c.gameMode != host::GameMode::menu;
            online_ = c.gameMode == host::GameMode::online;
            break;
        case Op::map:
            hasSequence_ = c.mapMode != host::MapMode::none;
            switch (c.mapMode) {
                // Marked and unmarked touch only the marker, so variables set by earlier steps
                // stay; only none clears them all.
                case host::MapMode::marked: sequence_[kMarker] = true; break;
                case host::MapMode::unmarked: sequence_.erase(kMarker); break;
                case host::MapMode::none: sequence_.clear(); break;
            }
            break;
        case Op::seqVar:
            // Setting a variable implies that there is a sequence to hold it.
            hasSequence_ = true;
            sequence_[c.variable] = c.sequenceValue;
            break;
        case Op::server: serverExists_ = c.present; break;
        case Op::teams: teamCount_ = c.count; break;
        case Op::ball: ballExists_ = c.present; break;
        case Op::players: players_ = c.count; break;
        case Op::start:
            // The host resets the score and phase before the event, whether or not the handler's
            // gate is open.
            score_[0] = score_[1] = 0;
            phase_ = host::Phase::playing;
            fire(host::World::kMatchStarted, &RulesModel::onMatchStarted);
            break;
        case Op::spawn:
            if (ballExists_) ballSpawned_ = true;
            fire(host::World::kBallSpawned, &RulesModel::onBallSpawned);
            break;
        case Op::goal:
            // The host refuses a goal past the largest score a side holds.
            if (score_[c.side] == std::numeric_limits<int>::max()) {
                out_.push_back(kRefused);
                break;
            }
            ++score_[c.side];
            // A goal is a notify with the score raised first; notify alone runs the handlers on
            // the score as it stands.
            [[fallthrough]];
        case Op::notify:
            // The handler runs once per player: with 4 players one goal runs it four times, and
            // with none it does not run.
            for (int i = 0; i < players_; ++i)
                fire(host::World::kGoalScored, &RulesModel::onGoalScored);
            break;
        case Op::score:
            score_[0] = c.scores[0];
            score_[1] = c.scores[1];
            break;
        case Op::fail: faults_.push_back({c.operation, c.nthCall}); break;
        case Op::status:
            out_.push_back(fmt::format("status: score {}:{} {}", score_[0], score_[1],
                                       host::phaseName(phase_)));
            break;
        case Op::expect: break;  // what play checks, not what the game does
        case Op::unload:
        case Op::load: throw std::invalid_argument("the model does not play unload and load");
    }
    // The moved-from list is cleared at the start of the next command.
    return std::move(out_);
}

// --- host operations

void RulesModel::call(const char* operation) {
    // The trace line goes out before any throw, so a call that fails is still listed.
    if (traced_) out_.push_back(std::string("trace: ") + operation);
    // The host counts the call against every pending fault of the
    // operation; it throws once when one or more come due.
    bool due = false;
    // The loop goes on after a fault comes due, since the others must count this call too. Faults
    // set for the 1st and 2nd call make the first call throw and leave the second fault at 1, so
    // the next call throws as well.
    for (auto it = faults_.begin(); it != faults_.end();) {
        if (it->operation == operation && --it->remaining == 0) {
            due = true;
            it = faults_.erase(it);
        } else {
            ++it;
        }
    }
    if (due) throw Injected{operation};
}

bool RulesModel::cvarBool(const char* name) {
    // Finding the variable and reading it are two host calls, and a fault can hit either.
    call("CVarManagerWrapper::getCvar");
    call("CVarWrapper::getBoolValue");
    return console_.boolValue(name);
}

int RulesModel::cvarInt(const char* name) {
    call("CVarManagerWrapper::getCvar");
    call("CVarWrapper::getIntValue");
    return console_.intValue(name);
}

float RulesModel::cvarFloat(const char* name) {
    call("CVarManagerWrapper::getCvar");
    call("CVarWrapper::getFloatValue");
    return console_.floatValue(name);
}

void RulesModel::log(const std::string& text) {
    // The call comes before the line, so a fault here leaves no console text; the other operations
    // keep the same order.
    call("CVarManagerWrapper::log");
    out_.push_back("console: " + text);
}

void RulesModel::chat(const std::string& message) {
    call("GameWrapper::LogToChatbox");
    out_.push_back(std::string("chat: ") + kTitle + ": " + message);
}

bool RulesModel::serverIsNull() {
    call("GameWrapper::GetGameEventAsServer");
    call("ActorWrapper::IsNull");
    return !serverExists_;
}

// Teams are fetched anew for each side, so setting both scores makes every one of these calls
// twice.
void RulesModel::setScore(int side, int value) {
    call("ServerWrapper::GetTeams");
    call("ArrayWrapper::Get");
    call("TeamWrapper::SetScore");
    score_[side] = value;
    out_.push_back("game: team " + std::to_string(side) + " score " + std::to_string(value));
}

void RulesModel::endGame() {
    call("ServerWrapper::EndGame");
    phase_ = host::Phase::ended;
    out_.push_back("game: EndGame");
}

// --- events and handlers

void RulesModel::fire(const char* event, void (RulesModel::*handler)()) {
    // The host reports what leaves a handler and goes on.
    try {
        (this->*handler)();
    } catch (const Injected& e) {
        // Only the rest of the handler is lost: state changed and lines printed before the fault
        // stay.
        out_.push_back(fmt::format("host: exception in hook \"{}\": injected fault in {}", event,
                                   e.operation));
    }
}

// The tests run from cheapest state to the map's marker, and each early return also cuts off the
// calls after it. Faults in the calls above the try block leave the handler instead of closing the
// gate.
bool RulesModel::isInactive() {
    call("GameWrapper::IsInGame");
    if (!inGame_) return true;
    call("GameWrapper::IsInOnlineGame");
    if (online_) return true;
    if (!cvarBool("znq_enable")) return true;
    // Whatever fails while the map is examined closes the gate.
    try {
        call("GameWrapper::GetMainSequence");
        call("SequenceObjectWrapper::IsNull");
        if (!hasSequence_) return true;
        call("SequenceWrapper::GetAllSequenceVariables");
        const auto marker = sequence_.find(kMarker);
        if (marker == sequence_.end()) return true;
        call("SequenceVariableWrapper::IsBool");
        // This is null when the variable holds something other than a bool, which closes the gate
        // like a missing marker.
        const bool* value = std::get_if<bool>(&marker->second);
        if (!value) return true;
        call("SequenceVariableWrapper::GetBool");
        return !*value;
    } catch (const Injected&) {
        return true;
    }
}

void RulesModel::onMatchStarted() {
    if (isInactive()) return;
    // The flags are cleared before the server is looked at, so a match start with the gate open
    // resets them even without a server.
    inOvertime_ = gameEnded_ = false;
    if (serverIsNull()) return;
    if (!cvarBool("znq_stateinchat")) return;
    // The argument is evaluated first, so the variable's two calls are traced before the chat's.
    chat("Goals to win: " + std::to_string(cvarInt("znq_scoretowin")));
    const bool overtime = cvarBool("znq_overtime");
    chat(std::string("Overtime: ") + (overtime ? "enabled" : "disabled"));
    if (overtime)
        chat("Goals difference to win in overtime: " + std::to_string(kOvertimeGoalDifference));
}

void RulesModel::onBallSpawned() {
    if (isInactive()) return;
    if (serverIsNull()) return;
    call("ServerWrapper::GetBall");
    call("ActorWrapper::IsNull");
    // A ball must exist now and must have existed at some spawn event.
    if (!ballExists_ || !ballSpawned_) return;
    // A failure while the scale is read or set is dropped.
    try {
        const float scale = cvarFloat("znq_ballgravity");
        call("BallWrapper::SetBallGravityScale");
        out_.push_back(fmt::format("game: ball gravity {}", scale));
    } catch (const Injected&) {
    }
}

void RulesModel::onGoalScored() {
    if (isInactive()) return;
    if (serverIsNull()) return;
    call("ServerWrapper::GetTeams");
    call("ArrayWrapper::Count");
    int s0 = 0, s1 = 0;
    // With fewer than two teams both scores stay 0. The goal limit is held at 1 or more, so
    // neither side reaches it.
    if (teamCount_ > 1) {
        call("ArrayWrapper::Get");
        call("TeamWrapper::GetScore");
        s0 = score_[0];
        call("ArrayWrapper::Get");
        call("TeamWrapper::GetScore");
        s1 = score_[1];
    }
    // The teams are read before this test, so goals after the end still trace those calls. It also
    // stops the runs for further players from ending the same game again.
    if (gameEnded_) return;
    const int toWin = cvarInt("znq_scoretowin");
    const bool overtime = cvarBool("znq_overtime");
    if (!overtime) {
        if (s0 >= toWin || s1 >= toWin) regularEnd();
        return;
    }
    // Two scores may lie further apart than an int reaches.
    const std::int64_t lead = std::llabs(std::int64_t{s0} - std::int64_t{s1});
    // Overtime starts only when both sides stand exactly at the limit, such as 15:15 with the
    // default.
    if (s0 == toWin && s1 == toWin && !inOvertime_) {
        log("Starting overtime");
        chat("Starting overtime");
        if (cvarBool("znq_overtime_resetongoal")) {
            call("ServerWrapper::StartOvertime");
            phase_ = host::Phase::overtime;
            out_.push_back("game: StartOvertime");
        }
        // This is set whether or not the host's overtime was started, but after the calls above: a
        // fault in one of them leaves it false, and the next run at the same score tries again.
        inOvertime_ = true;
    }
    // With overtime enabled, reaching the limit is not enough; the lead must be wide enough as
    // well.
    if ((s0 >= toWin || s1 >= toWin) && lead >= kOvertimeGoalDifference && !inOvertime_)
        regularEnd();
    // The lead must equal the difference; a wider one, which a score step can set, does not end
    // overtime here.
    if (inOvertime_ && lead == kOvertimeGoalDifference) overtimeEnd(s0, s1);
}

void RulesModel::regularEnd() {
    log("Ending game");
    // Set between the two calls: a fault in the log leaves the game open to another try, while one
    // in EndGame leaves it marked as ended.
    gameEnded_ = true;
    endGame();
}

// The scores come by value because starting a new game zeroes the stored ones. At 17:15 the game
// passes through 0:0, is set back to 17:15 and only then ends.
void RulesModel::overtimeEnd(int s0, int s1) {
    log("Ending game after overtime");
    gameEnded_ = true;
    call("ServerWrapper::StartNewGame");
    score_[0] = score_[1] = 0;
    phase_ = host::Phase::playing;
    out_.push_back("game: StartNewGame");
    call("ServerWrapper::GetTeams");
    call("ArrayWrapper::Count");
    if (teamCount_ > 1) {
        setScore(0, s0);
        setScore(1, s1);
    }
    endGame();
}

}  // namespace model
