#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace host {

class World;

// What a wrapper's memory_address points at. Every node knows its world, so
// even a wrapper that refers to nothing can be traced and fail on demand.
struct Node {
    enum class Kind {
        nothing,
        game,
        console,
        server,
        teamList,
        team,
        ball,
        sequence,
        variable,
        consoleVariable,
        controller
    };
    Node(World& w, Kind k) : world(&w), kind(k) {}
    std::uintptr_t address() { return reinterpret_cast<std::uintptr_t>(this); }
    World* world;
    Kind kind;
};

// The node a wrapper's address belongs to, checked to be of the expected kind.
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
