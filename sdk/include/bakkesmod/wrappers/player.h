#pragma once

#include "bakkesmod/wrappers/wrapper_rules.h"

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
