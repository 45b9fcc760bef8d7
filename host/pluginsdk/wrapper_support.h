#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>

#include "pluginsdk/exception_text.h"
#include "pluginsdk/game_state.h"
#include "pluginsdk/transcript.h"
#include "pluginsdk/world.h"

// Shared by the wrapper implementations: the node behind an address, the
// live-wrapper count and the entry of each host operation.
namespace host {

inline World* worldOf(std::uintptr_t address) {
    return address ? reinterpret_cast<Node*>(address)->world : nullptr;
}

// Each counted wrapper by its own address, with the root class's name until
// a derived constructor names its own type.
inline void countCreated(const void* self, std::uintptr_t address, const char* type) {
    if (World* w = worldOf(address)) w->wrapperCounts().created(self, type);
}

inline void countCopied(const void* self, const void* from, std::uintptr_t address,
                        const char* type) {
    if (World* w = worldOf(address)) w->wrapperCounts().copied(self, from, type);
}

inline void countDestroyed(const void* self, std::uintptr_t address) {
    if (World* w = worldOf(address)) w->wrapperCounts().destroyed(self);
}

inline void countTyped(const void* self, std::uintptr_t address, const char* type) {
    if (World* w = worldOf(address)) w->wrapperCounts().typed(self, type);
}

// How a trace line shows what passes through a host call.
inline std::string traceValue(const std::string& text) {
    return traceText(text);
}
inline std::string traceValue(bool value) {
    return value ? "true" : "false";
}
inline std::string traceValue(int value) {
    return std::to_string(value);
}
inline std::string traceValue(float value) {
    return traceNumber(value);
}
// What a wrapper the host hands out refers to.
inline std::string traceValue(const Node& node) {
    switch (node.kind) {
        case Node::Kind::nothing: return "null";
        case Node::Kind::game: return "game";
        case Node::Kind::console: return "console";
        case Node::Kind::server: return "server";
        case Node::Kind::teamList: return "teams";
        case Node::Kind::team: return "team " + std::to_string(static_cast<const Team&>(node).side);
        case Node::Kind::ball: return "ball";
        case Node::Kind::sequence: return "main sequence";
        case Node::Kind::variable: return "sequence variable";
        case Node::Kind::consoleVariable: return "console variable";
        case Node::Kind::controller: return "player controller";
    }
    return "?";
}
// A variable table by its names, the first few of them.
inline std::string traceValue(const GameState::VariableTable& table) {
    constexpr std::size_t kShownNames = 8;
    std::string names;
    std::size_t shown = 0;
    for (const auto& entry : table) {
        if (shown == kShownNames) {
            names += ", ... " + std::to_string(table.size()) + " in all";
            break;
        }
        names += (shown++ == 0 ? "" : ", ") + traceText(entry.first);
    }
    return "{" + names + "}";
}

// One host operation as the plugin called it: the wrapper's node checked,
// a fault thrown when one is due, and with tracing on one line of what the
// plugin passed and what the host answered. A wrapper with no address is
// refused before all that, as no world is there to trace it.
template <typename Target, typename... Args>
class Call {
public:
    // Without a kind, any node is the target.
    Call(std::uintptr_t address, std::optional<Node::Kind> kind, const char* operation,
         const Args&... args)
        : operation_(operation), arguments_(args...) {
        if (!address)
            throw std::logic_error(std::string(operation) + " called on a wrapper with no address");
        world_ = reinterpret_cast<Node*>(address)->world;
        // Before anything of the world is touched: another thread's call
        // would race with the host's.
        world_->refuseOffThread(operation);
        world_->hostCall(true);
        try {
            world_->enter(operation);
            target_ = kind ? &resolve<Target>(address, *kind, operation)
                           : reinterpret_cast<Target*>(address);
        } catch (...) {
            traceThrown();
            world_->hostCall(false);
            throw;
        }
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call() { world_->hostCall(false); }

    // An operation that answers: `act` gives the answer, traced once known.
    template <typename Act>
    decltype(auto) answer(Act act) const {
        try {
            decltype(auto) value = act(*target_);
            // Shown only when traced: an untraced call costs no text.
            if (world_->tracing()) trace(traceValue(value));
            return value;
        } catch (...) {
            traceThrown();
            throw;
        }
    }
    // An operation that answers nothing: traced before its effects.
    template <typename Act>
    void act(Act act) const {
        if (world_->tracing()) trace({});
        act(*target_);
    }

private:
    void trace(const std::string& answer) const {
        if (!world_->tracing()) return;
        std::string shown;
        std::apply(
            [&](const auto&... arg) {
                ((shown += (shown.empty() ? "" : ", ") + traceValue(arg)), ...);
            },
            arguments_);
        world_->emit(traceLine(operation_, shown, answer));
    }
    void traceThrown() const {
        if (world_->tracing()) trace(host::traceThrown(currentExceptionText()));
    }

    const char* operation_;
    std::tuple<const Args&...> arguments_;
    World* world_ = nullptr;
    Target* target_ = nullptr;
};

// The call of `operation` on the wrapper at `address`, whose node is a Target.
template <typename Target = Node, typename... Args>
Call<Target, Args...> call(std::uintptr_t address, std::optional<Node::Kind> kind,
                           const char* operation, const Args&... args) {
    return Call<Target, Args...>(address, kind, operation, args...);
}

}  // namespace host

// The constructors, assignment and destructor of a wrapper at the root of its
// hierarchy. Counted wrappers are the ones the host hands out by value; the
// live count proves that the plugin released each of them.
#define HOST_WRAPPER_LIFETIME_NAMED(Class, Name, counted)                                   \
    Class::Name(std::uintptr_t mem) : memory_address(mem) {                                 \
        if (counted) host::countCreated(this, memory_address, #Class);                      \
    }                                                                                       \
    Class::Name(const Class& other) : memory_address(other.memory_address) {                \
        if (counted) host::countCopied(this, &other, memory_address, #Class);               \
    }                                                                                       \
    /* a type, which parentheses would break: NOLINTNEXTLINE(bugprone-macro-parentheses) */ \
    Class& Class::operator=(const Class& other) {                                           \
        if (this == &other) return *this;                                                   \
        if (counted) host::countDestroyed(this, memory_address);                            \
        memory_address = other.memory_address;                                              \
        if (counted) host::countCopied(this, &other, memory_address, #Class);               \
        return *this;                                                                       \
    }                                                                                       \
    Class::~Name() {                                                                        \
        if (counted) host::countDestroyed(this, memory_address);                            \
    }

#define HOST_WRAPPER_LIFETIME(Class, counted) HOST_WRAPPER_LIFETIME_NAMED(Class, Class, counted)
