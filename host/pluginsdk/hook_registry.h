#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bakkesmod/sdk_api.h"
#include "bakkesmod/wrappers/player.h"

namespace host {

enum class HookKind { post, withCallerPost };

struct HookInfo {
    std::string event;
    HookKind kind;
};

// One run of a hook callback as the host sees it, told to a hook observer
// once as it begins and once after it has ended and the host's own copy of
// the caller is gone.
struct HookRun {
    std::string event;
    bool ended = false;
    bool threw = false;    // ended: an exception left the callback
    int liveWrappers = 0;  // wrappers alive at that moment
};

// The callbacks the plugin hooked to game events, in the order hooked.
class SDK_API HookRegistry {
public:
    using PostCallback = std::function<void(std::string)>;
    using CallerCallback = std::function<void(PlayerControllerWrapper, void*, std::string)>;

    void add(std::string event, PostCallback cb);
    void add(std::string event, CallerCallback cb);
    void remove(const std::string& event);
    void clear() { hooks_.clear(); }
    std::vector<HookInfo> list() const;

    // By index, for a caller that runs hooks while their callbacks add or
    // remove hooks.
    std::size_t size() const { return hooks_.size(); }
    const std::string& eventAt(std::size_t i) const { return hooks_[i].event; }
    // Runs hook i's callback from a copy, so that it may unhook itself; one
    // that takes a caller gets a wrapper of `caller`.
    void call(std::size_t i, std::uintptr_t caller, void* params) const;

private:
    struct Hook {
        std::string event;
        PostCallback post;
        CallerCallback withCaller;
    };
    std::vector<Hook> hooks_;
};

}  // namespace host
