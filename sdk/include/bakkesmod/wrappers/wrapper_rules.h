#pragma once

#include <cstdint>

#include "bakkesmod/sdk_api.h"

// What holds for every wrapper the headers beside this one declare.
//
// Wrappers are value handles: a copy refers to the same object, and copying or destroying one
// never throws. The game may drop the object of an actor, team or sequence wrapper between two
// events: keep none past the call that got it.
//
// Every operation runs on the host's one thread, one call at a time: the host calls a plugin's
// onLoad, onUnload and hook callbacks there, and the plugin calls the wrappers' operations from
// them. A wrapper's operation may throw when the host fails.
//
// Each operation's comment starts with a tag saying what kind of call it is:
//   [reads]      reads the game or the console, and changes nothing
//   [changes]    changes the game: a score, the match's phase, the ball
//   [registers]  adds or removes what outlives the call: a console variable, a hook
//   [writes]     writes a line to the console or the chat box
//   [callback]   the host calls it, not the plugin
