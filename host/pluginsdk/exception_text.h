#pragma once

#include <exception>
#include <string>

namespace host {

// How every message names what was thrown when it is no std::exception.
inline constexpr const char* kForeignException = "an exception of no standard type";

// What the exception being handled says: what() for a std::exception, else
// kForeignException. Call it only inside a catch block.
inline std::string currentExceptionText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return kForeignException;
    }
}

}  // namespace host
