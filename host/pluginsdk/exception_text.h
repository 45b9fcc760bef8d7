#pragma once

#include <exception>
#include <string>

namespace host {

// What the exception being handled says: what() for a std::exception, else
// `other`. Call it only inside a catch block.
inline std::string currentExceptionText(const char* other = "unknown exception") {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return other;
    }
}

}  // namespace host
