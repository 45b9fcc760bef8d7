/*
 * Gives plugins the console: the manager wrapper registers, finds and logs, and the variable
 * wrapper reads values. Both reach the world through host::call, which is told the node kind each
 * operation needs. Values live as text in the ConsoleRegistry and are converted at each read, so a
 * wrapper kept by the plugin sees later changes.
 */
#include "bakkesmod/wrappers/console.h"

#include "number_text.h"
#include "transcript.h"
#include "wrapper_support.h"

using host::ConsoleVariable;
using host::Node;

namespace {

constexpr auto kVariable = Node::Kind::ConsoleVariable;
constexpr auto kConsole = Node::Kind::Console;

}  // namespace

HOST_WRAPPER_LIFETIME(CVarWrapper, true)

bool CVarWrapper::getBoolValue() const {
    // ConsoleVariable's constructor sets kVariable as its kind, which ties the kind asked for here
    // to the type the lambda reads. The other two getters rely on the same pairing.
    return host::call<ConsoleVariable>(memory_address, kVariable, "CVarWrapper::getBoolValue")
        .answer([](const ConsoleVariable& v) { return host::boolOfText(v.value); });
}

int CVarWrapper::getIntValue() const {
    return host::call<ConsoleVariable>(memory_address, kVariable, "CVarWrapper::getIntValue")
        .answer([](const ConsoleVariable& v) { return host::intOfText(v.value); });
}

float CVarWrapper::getFloatValue() const {
    return host::call<ConsoleVariable>(memory_address, kVariable, "CVarWrapper::getFloatValue")
        .answer([](const ConsoleVariable& v) { return host::floatOfText(v.value); });
}

HOST_WRAPPER_LIFETIME(CVarManagerWrapper, false)

CVarWrapper CVarManagerWrapper::registerCvar(std::string name, std::string defaultValue,
                                             std::string description, bool searchable, bool hasMin,
                                             float min, bool hasMax, float max, bool saveToCfg) {
    // Refers to the registry's own node, not a copy. Registering a name twice therefore returns
    // wrappers with the same address.
    Node& variable =
        host::call(memory_address, kConsole, "CVarManagerWrapper::registerCvar", name, defaultValue,
                   description, searchable, hasMin, min, hasMax, max, saveToCfg)
            .answer([&](Node& console) -> Node& {
                // The order must follow the fields of CvarRegistration: swapping min with max, or
                // one flag with another, would still compile.
                return console.world->consoleRegistry().registerCvar(
                    {name, defaultValue, description, searchable, hasMin, min, hasMax, max,
                     saveToCfg});
            });
    return CVarWrapper(variable.address());
}

CVarWrapper CVarManagerWrapper::getCvar(std::string name) {
    Node& variable = host::call(memory_address, kConsole, "CVarManagerWrapper::getCvar", name)
                         .answer([&](Node& console) -> Node& {
                             // A name never registered gives the nothing node, whose kind is not
                             // the one the value getters ask for.
                             return console.world->consoleRegistry().node(name);
                         });
    return CVarWrapper(variable.address());
}

void CVarManagerWrapper::log(std::string text) {
    host::call(memory_address, kConsole, "CVarManagerWrapper::log", text).act([&](Node& console) {
        console.world->emit(host::consoleLine(text));
    });
}
