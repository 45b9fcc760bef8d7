#pragma once

#include <string>
#include <utility>

// What `action` throws as an Error, by its message; "(nothing thrown)" when
// it returns, which no expected message matches.
template <typename Error, typename Action>
std::string thrownMessage(Action&& action) {
    try {
        std::forward<Action>(action)();
    } catch (const Error& e) {
        return e.what();
    }
    return "(nothing thrown)";
}
