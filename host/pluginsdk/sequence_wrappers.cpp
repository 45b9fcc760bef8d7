/*
 * Answers a plugin's questions about sequence variables and sequences. A method hands host::call
 * its address, the kind of node it expects and its own name, then reads the result inside the
 * answer callback. A sequence keeps no table of its own here: it gives out the variable table of
 * its world's game state.
 */
#include "bakkesmod/wrappers/sequences.h"

#include "pluginsdk/wrapper_support.h"

using host::Node;
using host::SequenceVariable;

HOST_WRAPPER_LIFETIME(SequenceVariableWrapper, true)

bool SequenceVariableWrapper::IsBool() {
    return host::call<SequenceVariable>(memory_address, Node::Kind::variable,
                                        "SequenceVariableWrapper::IsBool")
        .answer([](const SequenceVariable& variable) {
            return std::holds_alternative<bool>(variable.value);
        });
}

// A value of another type is not converted: get_if gives null for it and the call throws
// std::logic_error. IsBool tests the same alternative, so a caller can ask it first.
bool SequenceVariableWrapper::GetBool() {
    return host::call<SequenceVariable>(memory_address, Node::Kind::variable,
                                        "SequenceVariableWrapper::GetBool")
        .answer([](const SequenceVariable& variable) {
            if (const bool* b = std::get_if<bool>(&variable.value)) return *b;
            throw std::logic_error(
                "SequenceVariableWrapper::GetBool called on a variable that is not a bool");
        });
}

HOST_WRAPPER_LIFETIME(SequenceObjectWrapper, true)

bool SequenceObjectWrapper::IsNull() const {
    // A zero address is answered before host::call, so this case makes no host call.
    if (!memory_address) return true;
    // No kind is named, since the question is put to whatever node the address leads to.
    return host::call(memory_address, std::nullopt, "SequenceObjectWrapper::IsNull")
        .answer([](const Node& node) { return node.kind == Node::Kind::nothing; });
}

SequenceWrapper::SequenceWrapper(std::uintptr_t mem) : SequenceObjectWrapper(mem) {
    host::countTyped(static_cast<const SequenceObjectWrapper*>(this), mem, "SequenceWrapper");
}

std::map<std::string, SequenceVariableWrapper> SequenceWrapper::GetAllSequenceVariables(
    bool includeOutputs) {
    // Counted before the call can fail: the argument was given either way.
    if (host::World* asked = host::worldOf(memory_address))
        asked->wrapperCounts().tableAsked(includeOutputs);
    // The callback spells out its reference return type; a deduced one would copy the whole table.
    return host::call(memory_address, Node::Kind::sequence,
                      "SequenceWrapper::GetAllSequenceVariables", includeOutputs)
        .answer([](const Node& sequence) -> const host::GameState::VariableTable& {
            return sequence.world->gameState().variableTable();
        });
}
