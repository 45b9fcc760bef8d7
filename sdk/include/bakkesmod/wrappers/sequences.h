#pragma once

#include <map>
#include <string>

#include "bakkesmod/wrappers/wrapper_rules.h"

// A variable of a sequence.
class SDK_API SequenceVariableWrapper {
public:
    explicit SequenceVariableWrapper(std::uintptr_t mem);
    SequenceVariableWrapper(const SequenceVariableWrapper& other);
    SequenceVariableWrapper& operator=(const SequenceVariableWrapper& other);
    ~SequenceVariableWrapper();

    // [reads] Whether the variable holds a bool.
    bool IsBool();
    // [reads] The value of a bool variable; on any other it throws std::logic_error, so test
    // IsBool first.
    bool GetBool();

    std::uintptr_t memory_address;
};

class SDK_API SequenceObjectWrapper {
public:
    explicit SequenceObjectWrapper(std::uintptr_t mem);
    SequenceObjectWrapper(const SequenceObjectWrapper& other);
    SequenceObjectWrapper& operator=(const SequenceObjectWrapper& other);
    ~SequenceObjectWrapper();

    // [reads] True when the wrapper refers to nothing, in which case every other operation on
    // it throws std::logic_error.
    bool IsNull() const;

    std::uintptr_t memory_address;
};

class SDK_API SequenceWrapper : public SequenceObjectWrapper {
public:
    explicit SequenceWrapper(std::uintptr_t mem);

    // [reads] A new map at each call, from each variable's exact name to the variable; the
    // map and the wrappers in it are the caller's.
    std::map<std::string, SequenceVariableWrapper> GetAllSequenceVariables(bool includeOutputs);
};
