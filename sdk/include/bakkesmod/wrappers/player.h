#pragma once

#include <cstdint>

#include "bakkesmod/sdk_api.h"

class SDK_API PlayerControllerWrapper {
public:
    explicit PlayerControllerWrapper(std::uintptr_t mem);
    PlayerControllerWrapper(const PlayerControllerWrapper& other);
    PlayerControllerWrapper& operator=(const PlayerControllerWrapper& other);
    ~PlayerControllerWrapper();

    std::uintptr_t memory_address;
};
