#include <exception>

#include "check.h"
#include "exception_text.h"

namespace host::validate {

namespace {

constexpr Check kChecks[] = {
    {"record", checkRecord}, {"load-time", checkLoadTime}, {"singleton", checkSingleton},
    {"cvars", checkCvars},   {"hooks", checkHooks},        {"unload", checkUnload},
    {"cycles", checkCycles}, {"wrappers", checkWrappers},  {"fault-sweep", checkFaultSweep},
};

}  // namespace

std::span<const Check> allChecks() {
    return kChecks;
}

// Names match exactly, case included: "hooks" is found, "Hooks" gives null.
const Check* findCheck(std::string_view name) {
    for (const Check& c : kChecks)
        if (c.name == name) return &c;
    return nullptr;
}

// Only C++ exceptions are turned into results here. A crash or an endless loop in the module is
// not caught, and is left to the process around the check.
CheckResult runCheck(const Check& check, const Options& options) {
    try {
        return check.run(options);
    } catch (const std::exception& e) {
        // The message is copied into the result, as the exception object is gone once the handler
        // ends.
        return fail(std::string("stopped by an error: ") + e.what());
    } catch (...) {
        // Whatever is thrown that does not derive from std::exception has no message to show, so a
        // fixed text stands in.
        return fail(std::string("stopped by ") + kForeignException);
    }
}

}  // namespace host::validate
