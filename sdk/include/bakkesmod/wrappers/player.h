#pragma once

#include <cstdint>

#include "bakkesmod/sdk_api.h"

// Wrappers are value handles: a copy refers to the same object, and copying or destroying one
// never throws. Both happen on the host's one thread, one call at a time.

// The player controller that ran a hooked function, valid for that call only: keep no copy past
// it. It offers nothing but its own lifetime.
class SDK_API PlayerControllerWrapper {
public:
    explicit PlayerControllerWrapper(std::uintptr_t mem);
    PlayerControllerWrapper(const PlayerControllerWrapper& other);
    PlayerControllerWrapper& operator=(const PlayerControllerWrapper& other);
    ~PlayerControllerWrapper();

    std::uintptr_t memory_address;
};
