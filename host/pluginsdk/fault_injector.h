#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "bakkesmod/sdk_api.h"

namespace host {

// What an injected fault throws: a std::runtime_error, or an exception of no
// standard type, to prove that a guard really catches everything.
enum class FaultKind { standard, foreign };
struct ForeignFault {
    std::string operation;
};

// Host operations that throw on demand instead of acting.
class SDK_API FaultInjector {
public:
    // Every host operation a plugin can call, "Class::operation".
    static std::span<const char* const> operations();
    static bool isOperation(std::string_view name);

    // The nth call from now on of the operation throws. HostError when the
    // name is no host operation or nth is below 1.
    void inject(const std::string& operation, int nth, FaultKind kind);
    void clear() { pending_.clear(); }
    // Counts this call of the operation and throws when a fault is due at it.
    void check(const char* operation);

private:
    // The faults of one operation, by the call (counted from the first
    // injection) at which each is due, in the order they were injected.
    struct Pending {
        std::int64_t calls = 0;
        std::multimap<std::int64_t, FaultKind> due;
    };
    std::map<std::string, Pending, std::less<>> pending_;
};

}  // namespace host
