#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bakkesmod/sdk_api.h"
#include "pluginsdk/node.h"

namespace host {

// The arguments of one registerCvar call, as the plugin gave them.
struct CvarRegistration {
    std::string name, defaultValue, description;
    bool searchable, hasMin;
    float min;
    bool hasMax;
    float max;
    bool saveToCfg;
    bool operator==(const CvarRegistration&) const = default;
};

// A number given to a variable as the variable takes it: held at a bound
// when it lies beyond it.
enum class HeldAt { none, minimum, maximum };
struct Held {
    float value;
    HeldAt at;
};
SDK_API Held holdWithinBounds(const CvarRegistration& r, float value);
// Whether the variable takes only a number: a bounded one, or one whose
// default is a number.
SDK_API bool takesNumber(const CvarRegistration& r);

struct ConsoleVariable : Node {
    ConsoleVariable(World& w, CvarRegistration r)
        : Node(w, Kind::consoleVariable),
          registration(std::move(r)),
          value(registration.defaultValue) {}
    CvarRegistration registration;  // the latest for the name
    std::string value;
};

// The host console's variables, by name.
class SDK_API ConsoleRegistry {
public:
    // `nothing` is what a name never registered refers to.
    ConsoleRegistry(World& world, Node& nothing) : world_(world), nothing_(nothing) {}

    // A name registered again takes the new arguments and keeps its value.
    ConsoleVariable& registerCvar(CvarRegistration r);
    // The value as the console takes it: a variable whose values are numbers
    // takes only a number, held within its bounds. HostError when the name
    // is not registered or the value is refused.
    void set(const std::string& name, const std::string& value);
    const ConsoleVariable* find(std::string_view name) const;
    // Why `set` refuses the name, with what it likely meant; empty when the
    // name is registered.
    std::string unregistered(const std::string& name) const;
    Node& node(const std::string& name);
    // Every registerCvar call, in order, repeats included.
    const std::vector<CvarRegistration>& registrations() const { return registrations_; }

private:
    World& world_;
    Node& nothing_;
    // In the map's own nodes, which stay where they are: wrappers hold their addresses.
    std::map<std::string, ConsoleVariable, std::less<>> variables_;
    std::vector<CvarRegistration> registrations_;
};

}  // namespace host
