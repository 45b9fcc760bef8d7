#include "bakkesmod/wrappers/console.h"

#include <charconv>

#include "wrapper_support.h"

using host::ConsoleVariable;
using host::Node;

namespace {

// A console variable's text as a number; text that is not one reads as 0.
float numberOf(const std::string& text) {
    float value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

const ConsoleVariable& variable(std::uintptr_t mem, const char* op) {
    return host::enterAs<ConsoleVariable>(mem, Node::Kind::ConsoleVariable, op);
}

}  // namespace

HOST_WRAPPER_LIFETIME(CVarWrapper, true)

bool CVarWrapper::getBoolValue() const {
    return static_cast<int>(
               numberOf(variable(memory_address, "CVarWrapper::getBoolValue").value)) != 0;
}

int CVarWrapper::getIntValue() const {
    return static_cast<int>(numberOf(variable(memory_address, "CVarWrapper::getIntValue").value));
}

float CVarWrapper::getFloatValue() const {
    return numberOf(variable(memory_address, "CVarWrapper::getFloatValue").value);
}

HOST_WRAPPER_LIFETIME(CVarManagerWrapper, false)

CVarWrapper CVarManagerWrapper::registerCvar(std::string name, std::string defaultValue,
                                             std::string description, bool searchable, bool hasMin,
                                             float min, bool hasMax, float max, bool saveToCfg) {
    Node& console =
        host::enterAs(memory_address, Node::Kind::Console, "CVarManagerWrapper::registerCvar");
    ConsoleVariable& cv = console.world->registerCvar({std::move(name), std::move(defaultValue),
                                                       std::move(description), searchable, hasMin,
                                                       min, hasMax, max, saveToCfg});
    return CVarWrapper(cv.address());
}

CVarWrapper CVarManagerWrapper::getCvar(std::string name) {
    Node& console =
        host::enterAs(memory_address, Node::Kind::Console, "CVarManagerWrapper::getCvar");
    return CVarWrapper(console.world->cvar(name).address());
}

void CVarManagerWrapper::log(std::string text) {
    Node& console = host::enterAs(memory_address, Node::Kind::Console, "CVarManagerWrapper::log");
    console.world->emit("console: " + text);
}
