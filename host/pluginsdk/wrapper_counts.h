#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "bakkesmod/sdk_api.h"

namespace host {

// Wrappers alive of one type, made by one call.
struct LiveWrappers {
    std::string type;    // "ServerWrapper"
    std::string madeBy;  // "GameWrapper::GetGameEventAsServer", or kMadeByHost
    int count = 0;
};

// What the host counts of the plugin's wrappers. The live count proves that
// the plugin released each wrapper it was handed; with origins tracked, it
// also tells of each live one its type and the host call that made it.
class SDK_API WrapperCounts {
public:
    // Made by the host outside any call of the plugin's: a hook's caller.
    static constexpr const char* kMadeByHost = "the host";

    // The wrapper at `self` was made from an address, as the root `type`.
    // Inline, for every wrapper a handler gets passes here; the origins
    // only when they are tracked.
    void created(const void* self, const char* type) {
        ++live_;
        if (tracking_) track(self, type);
    }
    // ... or as a copy of the one at `from`, whose origin it takes.
    void copied(const void* self, const void* from, const char* type) {
        ++live_;
        if (tracking_) trackCopy(self, from, type);
    }
    void destroyed(const void* self) {
        --live_;
        if (tracking_) untrack(self);
    }
    // A derived wrapper's constructor names its type once its root is made.
    void typed(const void* self, const char* type) {
        if (tracking_) retype(self, type);
    }
    // Wrappers the host holds for itself are made and released like the
    // plugin's but are not live.
    void hold(const void* self) {
        ++held_;
        if (tracking_) markHeld(self, true);
    }
    void release(const void* self) {
        --held_;
        if (tracking_) markHeld(self, false);
    }
    int live() const { return live_ - held_; }

    // Origins cost a lookup a wrapper, so only a caller that shows them
    // asks for them, before the first wrapper is made.
    void trackOrigins(bool on) { tracking_ = on; }
    // The host call under way, whose wrappers made from an address are its;
    // null while the host itself runs. A wrapper the plugin makes from an
    // address outside any call is put down to the call before it.
    void calling(const char* operation) { calling_ = operation; }
    // The live wrappers by type and call, in the order each group's first
    // was made.
    std::vector<LiveWrappers> liveByOrigin() const;

    // The simulated main sequence has no output variables, so a variable
    // table asked for with or without them is the same table: only this
    // count, by the includeOutputs argument, tells the two apart.
    void tableAsked(bool includeOutputs) { ++tables_[includeOutputs ? 1 : 0]; }
    int tablesAsked(bool includeOutputs) const { return tables_[includeOutputs ? 1 : 0]; }

private:
    void track(const void* self, const char* type);
    void trackCopy(const void* self, const void* from, const char* type);
    void untrack(const void* self);
    void retype(const void* self, const char* type);
    void markHeld(const void* self, bool held);

    struct Origin {
        const char* type;
        const char* madeBy;
        std::uint64_t order;  // when its first ancestor was made
        bool held = false;
    };

    int live_ = 0;
    int held_ = 0;
    int tables_[2] = {0, 0};
    bool tracking_ = false;
    const char* calling_ = nullptr;
    std::uint64_t made_ = 0;
    std::unordered_map<const void*, Origin> origins_;
};

}  // namespace host
