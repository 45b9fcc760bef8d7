#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "bakkesmod/sdk_api.h"

class SDK_API SequenceVariableWrapper {
public:
    explicit SequenceVariableWrapper(std::uintptr_t mem);
    SequenceVariableWrapper(const SequenceVariableWrapper& other);
    SequenceVariableWrapper& operator=(const SequenceVariableWrapper& other);
    ~SequenceVariableWrapper();

    bool IsBool();
    // Only meaningful when IsBool() is true.
    bool GetBool();

    std::uintptr_t memory_address;
};

class SDK_API SequenceObjectWrapper {
public:
    explicit SequenceObjectWrapper(std::uintptr_t mem);
    SequenceObjectWrapper(const SequenceObjectWrapper& other);
    SequenceObjectWrapper& operator=(const SequenceObjectWrapper& other);
    ~SequenceObjectWrapper();

    bool IsNull() const;

    std::uintptr_t memory_address;
};

class SDK_API SequenceWrapper : public SequenceObjectWrapper {
public:
    explicit SequenceWrapper(std::uintptr_t mem);

    // The map and the wrappers in it belong to the caller.
    std::map<std::string, SequenceVariableWrapper> GetAllSequenceVariables(bool includeOutputs);
};
