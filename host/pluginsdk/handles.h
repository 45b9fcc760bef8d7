#pragma once

#include "pluginsdk/node.h"

namespace host {

// The nodes behind the two handles the host gives a plugin, and the node a
// wrapper of something the game lacks points at.
struct Handles {
    explicit Handles(World& w)
        : game(w, Node::Kind::game),
          console(w, Node::Kind::console),
          nothing(w, Node::Kind::nothing) {}
    Node game;
    Node console;
    Node nothing;
};

}  // namespace host
