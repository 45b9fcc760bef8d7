#pragma once

#include <optional>
#include <string>
#include <utility>

#include "exception_text.h"
#include "world.h"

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

// The same, with what the world wrote handed to its file first (see
// World::beforeModuleCall).
template <typename Call>
std::optional<std::string> guarded(const World& world, Call&& call) {
    world.beforeModuleCall();
    return guarded(std::forward<Call>(call));
}

}  // namespace host
