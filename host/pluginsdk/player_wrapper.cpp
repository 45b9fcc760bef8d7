/*
 * Applies the shared lifetime macro to PlayerControllerWrapper and adds no operations.
 */
#include "bakkesmod/wrappers/player.h"

#include "wrapper_support.h"

HOST_WRAPPER_LIFETIME(PlayerControllerWrapper, true)
