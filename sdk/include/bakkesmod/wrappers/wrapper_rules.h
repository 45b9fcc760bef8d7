#pragma once

#include <cstdint>

#include "bakkesmod/sdk_api.h"

// What holds for every wrapper the headers beside this one declare.
//
// Wrappers are value handles: a copy refers to the same object, and copying or destroying one
// never throws; like every operation, both happen on the host's one thread, one call at a time.
// The game may drop the object of an actor, team or sequence wrapper between two events: keep
// none past the call that got it.
//
// Each operation's comment starts with its tag:
//   [host thread]  runs on the host's one thread, one call at a time: the host calls a plugin's
//                  onLoad, onUnload and hook callbacks there, and the plugin calls a wrapper's
//                  operations from them. A wrapper's operation may throw when the host fails.
