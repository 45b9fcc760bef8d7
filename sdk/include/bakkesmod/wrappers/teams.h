#pragma once

#include <cstdint>

#include "bakkesmod/sdk_api.h"

class SDK_API TeamInfoWrapper {
public:
    explicit TeamInfoWrapper(std::uintptr_t mem);
    TeamInfoWrapper(const TeamInfoWrapper& other);
    TeamInfoWrapper& operator=(const TeamInfoWrapper& other);
    ~TeamInfoWrapper();

    std::uintptr_t memory_address;
};

class SDK_API TeamWrapper : public TeamInfoWrapper {
public:
    explicit TeamWrapper(std::uintptr_t mem);

    int GetScore();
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

    int Count() const;
    // Valid for indices below Count().
    TeamWrapper Get(int index) const;

    std::uintptr_t memory_address;
};
