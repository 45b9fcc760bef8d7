#include "bakkesmod/wrappers/console.h"

#include "number_text.h"
#include "transcript.h"
#include "wrapper_support.h"

using host::ConsoleVariable;
using host::Node;

namespace {

const ConsoleVariable& variable(std::uintptr_t mem, const char* op) {
    return host::enterAs<ConsoleVariable>(mem, Node::Kind::ConsoleVariable, op);
}

}  // namespace

HOST_WRAPPER_LIFETIME(CVarWrapper, true)

bool CVarWrapper::getBoolValue() const {
    return host::boolOfText(variable(memory_address, "CVarWrapper::getBoolValue").value);
}

int CVarWrapper::getIntValue() const {
    return host::intOfText(variable(memory_address, "CVarWrapper::getIntValue").value);
}

float CVarWrapper::getFloatValue() const {
    return host::floatOfText(variable(memory_address, "CVarWrapper::getFloatValue").value);
}

HOST_WRAPPER_LIFETIME(CVarManagerWrapper, false)

CVarWrapper CVarManagerWrapper::registerCvar(std::string name, std::string defaultValue,
                                             std::string description, bool searchable, bool hasMin,
                                             float min, bool hasMax, float max, bool saveToCfg) {
    Node& console =
        host::enterAs(memory_address, Node::Kind::Console, "CVarManagerWrapper::registerCvar");
    ConsoleVariable& cv = console.world->consoleRegistry().registerCvar(
        {std::move(name), std::move(defaultValue), std::move(description), searchable, hasMin, min,
         hasMax, max, saveToCfg});
    return CVarWrapper(cv.address());
}

CVarWrapper CVarManagerWrapper::getCvar(std::string name) {
    Node& console =
        host::enterAs(memory_address, Node::Kind::Console, "CVarManagerWrapper::getCvar");
    return CVarWrapper(console.world->consoleRegistry().node(name).address());
}

void CVarManagerWrapper::log(std::string text) {
    Node& console = host::enterAs(memory_address, Node::Kind::Console, "CVarManagerWrapper::log");
    console.world->emit(host::consoleLine(text));
}
