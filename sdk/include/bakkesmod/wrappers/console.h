#pragma once

#include <cstdint>
#include <string>

#include "bakkesmod/sdk_api.h"

// A registered console variable. Refers to nothing when the name was never
// registered.
class SDK_API CVarWrapper {
public:
    explicit CVarWrapper(std::uintptr_t mem);
    CVarWrapper(const CVarWrapper& other);
    CVarWrapper& operator=(const CVarWrapper& other);
    ~CVarWrapper();

    bool getBoolValue() const;
    int getIntValue() const;
    float getFloatValue() const;

    std::uintptr_t memory_address;
};

class SDK_API CVarManagerWrapper {
public:
    explicit CVarManagerWrapper(std::uintptr_t mem);
    CVarManagerWrapper(const CVarManagerWrapper& other);
    CVarManagerWrapper& operator=(const CVarManagerWrapper& other);
    ~CVarManagerWrapper();

    // Arguments after the description: searchable, has minimum, minimum,
    // has maximum, maximum, save to config.
    CVarWrapper registerCvar(std::string name, std::string defaultValue, std::string description,
                             bool searchable, bool hasMin, float min, bool hasMax, float max,
                             bool saveToCfg);
    CVarWrapper getCvar(std::string name);
    void log(std::string text);

    std::uintptr_t memory_address;
};
