#pragma once

#include <optional>
#include <string>
#include <utility>

#include "pluginsdk/exception_text.h"
#include "pluginsdk/world.h"

namespace host {

// Runs a call into the module and gives back what it threw, as
// currentExceptionText tells it, or nothing when it returned. The text is
// taken while the module is open and the exception is gone before the
// caller goes on: where the C++ run-time is linked into the module, freeing
// the exception after the module is closed runs code that is gone.
template <typename Call>
std::optional<std::string> guarded(Call&& call) {
    try {
        std::forward<Call>(call)();
    } catch (...) {
        return currentExceptionText();
    }
    return std::nullopt;
}

// A call into the module, named as the world tells it, for as long as it
// lives; what the world wrote is handed to its file first (see
// World::beforeModuleCall), before the call is told.
class ModuleCall {
public:
    ModuleCall(World& world, std::string name) : world_(world), name_(std::move(name)) {
        world_.beforeModuleCall();
        world_.enteringModule(name_);
    }
    ModuleCall(const ModuleCall&) = delete;
    ModuleCall& operator=(const ModuleCall&) = delete;
    ~ModuleCall() { world_.leftModule(name_); }

private:
    World& world_;
    std::string name_;
};

// The same, as the module call `name`.
template <typename Call>
std::optional<std::string> guarded(World& world, std::string name, Call&& call) {
    const ModuleCall inModule(world, std::move(name));
    return guarded(std::forward<Call>(call));
}

}  // namespace host
