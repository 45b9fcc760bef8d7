/*
 * Defines PlayerControllerWrapper's lifetime through the macro GameWrapper uses, here with true.
 */
#include "bakkesmod/wrappers/player.h"

#include "pluginsdk/wrapper_support.h"

HOST_WRAPPER_LIFETIME(PlayerControllerWrapper, true)
