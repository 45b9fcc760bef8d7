#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "world.h"

// Shared by the wrapper implementations: the node behind an address, the
// live-wrapper count and the entry of each host operation.
namespace host {

inline World* worldOf(std::uintptr_t address) {
    return address ? reinterpret_cast<Node*>(address)->world : nullptr;
}

inline void countCreated(std::uintptr_t address) {
    if (World* w = worldOf(address)) w->wrapperCounts().created();
}

inline void countDestroyed(std::uintptr_t address) {
    if (World* w = worldOf(address)) w->wrapperCounts().destroyed();
}

// Traces the operation and throws when a fault is due, then gives the node.
inline Node& enter(std::uintptr_t address, const char* operation) {
    if (!address)
        throw std::logic_error(std::string(operation) + " called on a wrapper with no address");
    Node& node = *reinterpret_cast<Node*>(address);
    node.world->enter(operation);
    return node;
}

// As enter, and the node must be of the given kind.
template <typename T = Node>
T& enterAs(std::uintptr_t address, Node::Kind kind, const char* operation) {
    return resolve<T>(enter(address, operation).address(), kind, operation);
}

}  // namespace host

// The constructors, assignment and destructor of a wrapper at the root of its
// hierarchy. Counted wrappers are the ones the host hands out by value; the
// live count proves that the plugin released each of them.
#define HOST_WRAPPER_LIFETIME_NAMED(Class, Name, counted)                                   \
    Class::Name(std::uintptr_t mem) : memory_address(mem) {                                 \
        if (counted) host::countCreated(memory_address);                                    \
    }                                                                                       \
    Class::Name(const Class& other) : memory_address(other.memory_address) {                \
        if (counted) host::countCreated(memory_address);                                    \
    }                                                                                       \
    /* a type, which parentheses would break: NOLINTNEXTLINE(bugprone-macro-parentheses) */ \
    Class& Class::operator=(const Class& other) {                                           \
        if (counted) host::countDestroyed(memory_address);                                  \
        memory_address = other.memory_address;                                              \
        if (counted) host::countCreated(memory_address);                                    \
        return *this;                                                                       \
    }                                                                                       \
    Class::~Name() {                                                                        \
        if (counted) host::countDestroyed(memory_address);                                  \
    }

#define HOST_WRAPPER_LIFETIME(Class, counted) HOST_WRAPPER_LIFETIME_NAMED(Class, Class, counted)
