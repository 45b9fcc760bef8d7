/*
 * Keeps hooks in one vector in the order added, each with one of its two callback slots filled by
 * the matching add. That slot decides how list reports a hook and how call runs it.
 */
#include "pluginsdk/hook_registry.h"

#include <utility>

namespace host {

namespace {

// A plugin hooks a few events at once, each load afresh.
constexpr std::size_t kFewHooks = 8;

}  // namespace

void HookRegistry::add(std::string event, PostCallback cb) {
    if (hooks_.empty()) hooks_.reserve(kFewHooks);
    hooks_.push_back({std::move(event), std::move(cb), {}});
}

void HookRegistry::add(std::string event, CallerCallback cb) {
    if (hooks_.empty()) hooks_.reserve(kFewHooks);
    hooks_.push_back({std::move(event), {}, std::move(cb)});
}

void HookRegistry::remove(const std::string& event) {
    std::erase_if(hooks_, [&](const Hook& h) { return h.event == event; });
}

std::vector<HookInfo> HookRegistry::list() const {
    std::vector<HookInfo> out;
    for (const auto& h : hooks_)
        out.push_back({h.event, h.post ? HookKind::post : HookKind::withCallerPost});
    return out;
}

void HookRegistry::call(std::size_t i, std::uintptr_t caller, void* params) const {
    // The index is not checked, so it must be below size().
    const Hook& hook = hooks_[i];
    std::string event = hook.event;
    if (hook.post) {
        // The callback may add or remove hooks, which can move or destroy the entry behind `hook`;
        // once it starts, only the local copies are used.
        auto callback = hook.post;
        callback(std::move(event));
    } else {
        auto callback = hook.withCaller;
        PlayerControllerWrapper who(caller);
        callback(who, params, std::move(event));
    }
}

}  // namespace host
