#pragma once

#include "node.h"

namespace host {

// The nodes behind the two handles the host gives a plugin, and the one
// node every wrapper that refers to nothing points at.
struct Handles {
    explicit Handles(World& w)
        : game(w, Node::Kind::Game),
          console(w, Node::Kind::Console),
          nothing(w, Node::Kind::Nothing) {}
    Node game;
    Node console;
    Node nothing;
};

}  // namespace host
