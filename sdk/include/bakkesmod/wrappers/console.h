#pragma once

#include <string>

#include "bakkesmod/wrappers/wrapper_rules.h"

// A console variable, or nothing when the name looked up was never registered.
class SDK_API CVarWrapper {
public:
    explicit CVarWrapper(std::uintptr_t mem);
    CVarWrapper(const CVarWrapper& other);
    CVarWrapper& operator=(const CVarWrapper& other);
    ~CVarWrapper();

    // [reads] The variable's value at the moment of the call, read as a bool, an int or a
    // float. On a wrapper that refers to nothing, each throws std::logic_error.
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

    // [registers] Registers the variable at its default value and returns it (the result may be
    // dropped); it outlives the plugin, and a name registered again keeps the value it has.
    CVarWrapper registerCvar(std::string name, std::string defaultValue, std::string description,
                             bool searchable, bool hasMin, float min, bool hasMax, float max,
                             bool saveToCfg);
    // [reads] The registered variable of that name; for any other name, a wrapper that refers
    // to nothing and whose reads throw (it has no IsNull).
    CVarWrapper getCvar(std::string name);
    // [writes] Writes text as one console line.
    void log(std::string text);

    std::uintptr_t memory_address;
};
