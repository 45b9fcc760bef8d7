#pragma once

#include "bakkesmod/wrappers/wrapper_rules.h"

class SDK_API TeamInfoWrapper {
public:
    explicit TeamInfoWrapper(std::uintptr_t mem);
    TeamInfoWrapper(const TeamInfoWrapper& other);
    TeamInfoWrapper& operator=(const TeamInfoWrapper& other);
    ~TeamInfoWrapper();

    std::uintptr_t memory_address;
};

// One side of the match.
class SDK_API TeamWrapper : public TeamInfoWrapper {
public:
    explicit TeamWrapper(std::uintptr_t mem);

    // [reads] The side's goals at the moment of the call.
    int GetScore();
    // [changes] Sets the side's goals to score.
    void SetScore(int score);
};

template <typename T>
class ArrayWrapper;

template <>
class SDK_API ArrayWrapper<TeamWrapper> {
public:
    explicit ArrayWrapper(std::uintptr_t mem);
    ArrayWrapper(const ArrayWrapper& other);
    ArrayWrapper& operator=(const ArrayWrapper& other);
    ~ArrayWrapper();

    // [reads] How many sides the list holds, at most 2.
    int Count() const;
    // [reads] The team at index 0 or 1, promised only when Count() is above 1; an index
    // outside the list throws std::out_of_range.
    TeamWrapper Get(int index) const;

    std::uintptr_t memory_address;
};
