/*
 * Keeps an origin for each tracked wrapper, keyed by the object's address: its type, the host call
 * under way when it was made, and a running number. A report groups these origins by type and
 * maker, in the order they were made.
 */
#include "pluginsdk/wrapper_counts.h"

#include <algorithm>

namespace host {

void WrapperCounts::track(const void* self, const char* type) {
    origins_[self] = {type, calling_ ? calling_ : kMadeByHost, made_++};
}

void WrapperCounts::trackCopy(const void* self, const void* from, const char* type) {
    const auto source = origins_.find(from);
    // A copy takes over its source's maker and number, so it is counted in the same group. An
    // untracked source gives the copy a new origin, made by the host.
    Origin origin = source != origins_.end() ? source->second : Origin{type, kMadeByHost, made_++};
    // Being held belongs to the one object marked, so a copy starts without it.
    origin.held = false;
    origins_[self] = origin;
}

void WrapperCounts::untrack(const void* self) {
    origins_.erase(self);
}

void WrapperCounts::retype(const void* self, const char* type) {
    if (const auto it = origins_.find(self); it != origins_.end()) it->second.type = type;
}

void WrapperCounts::markHeld(const void* self, bool held) {
    if (const auto it = origins_.find(self); it != origins_.end()) it->second.held = held;
}

std::vector<LiveWrappers> WrapperCounts::liveByOrigin() const {
    struct Group {
        std::uint64_t first;
        LiveWrappers wrappers;
    };
    std::vector<Group> groups;
    for (const auto& entry : origins_) {
        // Not a structured binding: clang before 16, whose clang-tidy lints
        // this code, cannot capture one in a lambda.
        const auto& origin = entry.second;
        // Wrappers marked as held are left out of the report.
        if (origin.held) continue;
        const auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
            return g.wrappers.type == origin.type && g.wrappers.madeBy == origin.madeBy;
        });
        if (same == groups.end()) {
            groups.push_back({origin.order, {origin.type, origin.madeBy, 1}});
        } else {
            ++same->wrappers.count;
            // Entries come in the container's order, not by age, so the group keeps its lowest
            // number: 5 and then 2 leaves 2, which sorts before a group whose first is 3.
            same->first = std::min(same->first, origin.order);
        }
    }
    std::sort(groups.begin(), groups.end(),
              [](const Group& a, const Group& b) { return a.first < b.first; });
    std::vector<LiveWrappers> out;
    out.reserve(groups.size());
    for (Group& g : groups) out.push_back(std::move(g.wrappers));
    return out;
}

}  // namespace host
