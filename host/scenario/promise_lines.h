#pragma once

#include "world.h"

namespace host {

// Has the world write a host line whenever a handler returns with wrappers
// alive or asked for a variable table with outputs, so that a scenario
// played against a flawed module shows what the validator found.
void reportBrokenPromises(World& world);

// The host line for wrappers still alive once the module is unloaded.
void reportWrappersAfterUnload(const World& world);

}  // namespace host
