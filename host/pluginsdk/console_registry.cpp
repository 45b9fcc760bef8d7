#include "pluginsdk/console_registry.h"

#include "pluginsdk/host_error.h"
#include "pluginsdk/nearest_names.h"
#include "pluginsdk/number_text.h"
#include "pluginsdk/quoted.h"

namespace host {

namespace {

// Eight registrations stay a small block: a larger one makes glibc's
// allocator sweep its lists of freed blocks, each time a world is made.
constexpr std::size_t kFewVariables = 8;

}  // namespace

Held holdWithinBounds(const CvarRegistration& r, float value) {
    Held held{value, HeldAt::none};
    if (r.hasMin && held.value < r.min) held = {r.min, HeldAt::minimum};
    if (r.hasMax && held.value > r.max) held = {r.max, HeldAt::maximum};
    return held;
}

bool takesNumber(const CvarRegistration& r) {
    return r.hasMin || r.hasMax || wholeNumber(r.defaultValue);
}

ConsoleVariable& ConsoleRegistry::registerCvar(CvarRegistration r) {
    // A plugin registers its few variables at once, each load afresh.
    if (registrations_.empty()) registrations_.reserve(kFewVariables);
    registrations_.push_back(r);
    const auto at = variables_.lower_bound(r.name);
    if (at != variables_.end() && at->first == r.name) {
        at->second.registration = std::move(r);
        return at->second;
    }
    std::string name = r.name;
    return variables_.try_emplace(at, std::move(name), world_, std::move(r))->second;
}

void ConsoleRegistry::set(const std::string& name, const std::string& value) {
    auto it = variables_.find(name);
    if (it == variables_.end()) throw HostError(unregistered(name));
    ConsoleVariable& cv = it->second;
    const CvarRegistration& r = cv.registration;
    if (!takesNumber(r)) {
        cv.value = value;
        return;
    }
    auto number = wholeNumber(value);
    if (!number) {
        throw HostError("console variable " + shown(name) + " takes a number, not " +
                        quoted(value));
    }
    if (!r.hasMin && !r.hasMax) {
        cv.value = value;
        return;
    }
    cv.value = numberText(holdWithinBounds(r, *number).value);
}

std::string ConsoleRegistry::unregistered(const std::string& name) const {
    if (variables_.contains(name)) return "";
    std::vector<std::string_view> names;
    for (const auto& registered : variables_) names.emplace_back(registered.first);
    const std::string hint = didYouMean(name, names);
    return "console variable " + shown(name) + " is not registered" +
           (hint.empty() ? "" : "; " + hint);
}

const ConsoleVariable* ConsoleRegistry::find(std::string_view name) const {
    auto it = variables_.find(name);
    return it == variables_.end() ? nullptr : &it->second;
}

Node& ConsoleRegistry::node(const std::string& name) {
    auto it = variables_.find(name);
    return it == variables_.end() ? nothing_ : static_cast<Node&>(it->second);
}

}  // namespace host
