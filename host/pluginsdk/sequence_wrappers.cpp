#include "bakkesmod/wrappers/sequences.h"

#include "wrapper_support.h"

using host::Node;
using host::SequenceVariable;

HOST_WRAPPER_LIFETIME(SequenceVariableWrapper, true)

bool SequenceVariableWrapper::IsBool() {
    return std::holds_alternative<bool>(
        host::enterAs<SequenceVariable>(memory_address, Node::Kind::Variable,
                                        "SequenceVariableWrapper::IsBool")
            .value);
}

bool SequenceVariableWrapper::GetBool() {
    auto& variable = host::enterAs<SequenceVariable>(memory_address, Node::Kind::Variable,
                                                     "SequenceVariableWrapper::GetBool");
    if (const bool* b = std::get_if<bool>(&variable.value)) return *b;
    throw std::logic_error(
        "SequenceVariableWrapper::GetBool called on a variable that is not a bool");
}

HOST_WRAPPER_LIFETIME(SequenceObjectWrapper, true)

bool SequenceObjectWrapper::IsNull() const {
    if (!memory_address) return true;
    return host::enter(memory_address, "SequenceObjectWrapper::IsNull").kind == Node::Kind::Nothing;
}

SequenceWrapper::SequenceWrapper(std::uintptr_t mem) : SequenceObjectWrapper(mem) {
    host::countTyped(static_cast<const SequenceObjectWrapper*>(this), mem, "SequenceWrapper");
}

std::map<std::string, SequenceVariableWrapper> SequenceWrapper::GetAllSequenceVariables(
    bool includeOutputs) {
    // Counted before the call can fail: the argument was given either way.
    if (host::World* asked = host::worldOf(memory_address))
        asked->wrapperCounts().tableAsked(includeOutputs);
    host::World& w = *host::enterAs(memory_address, Node::Kind::Sequence,
                                    "SequenceWrapper::GetAllSequenceVariables")
                          .world;
    return w.gameState().variableTable();
}
