/*
 * Holds a constant table that ties each check's name to its description, its function and the use
 * it makes of the module. A caller takes the whole table or looks up one row by name, then hands
 * that row to runCheck, which turns a thrown exception into a failed result. The acceptance check
 * stands outside the table and is reached through its own accessor. Nothing here changes at run
 * time.
 */
#include <exception>

#include "pluginsdk/exception_text.h"
#include "validate/checks/check_functions.h"

namespace host::validate {

namespace {

// Names must stay unique, since findCheck stops at the first match. Figures in the texts, such as
// 100 ms or depth 4, are literals that do not follow a changed default. opensOnly does not rule
// out calls into the module: singleton has it, yet calls getPlugin and deleteMe.
constexpr Check kChecks[] = {
    {"record",
     "the module exports a description record of interface 95 and type 1 whose texts are "
     "non-empty texts of the module and whose slots are its exported getPlugin and deleteMe; on "
     "Windows its version text is the version resource's",
     checkRecord, ModuleUse::opensOnly},
    {"load-time",
     "opening, getPlugin, onLoad, onUnload, deleteMe and closing the module take less than the "
     "bound, 100 ms unless --load-time-limit says otherwise",
     checkLoadTime, ModuleUse::loads},
    {"singleton",
     "two getPlugin calls give one address and one object, deleteMe twice releases it once, and "
     "getPlugin afterwards gives a fresh object with empty host handles",
     checkSingleton, ModuleUse::opensOnly},
    {"cvars",
     "onLoad registers ZanquilPlugin's own console variables in order, with their defaults, "
     "descriptions, bounds and flags",
     checkCvars, ModuleUse::loads},
    {"hooks", "onLoad hooks ZanquilPlugin's own events, each with its kind of hook", checkHooks,
     ModuleUse::loads},
    {"unload", "onUnload leaves no hook behind, and firing every event afterwards runs no handler",
     checkUnload, ModuleUse::loads},
    {"cycles",
     "load-play-unload cycles of a short match (--cycles of them, from --seed) leave no wrapper "
     "alive after an event and do not grow the heap",
     checkCycles, ModuleUse::loads},
    {"wrappers",
     "scenarios over every branch of the rules leave no wrapper alive when a handler returns, and "
     "ask for the variable table without outputs",
     checkWrappers, ModuleUse::loads},
    {"fault-sweep",
     "with each host call of those scenarios made to throw in turn, the handler stops there, the "
     "fault reaches the host except in the gate's main-sequence steps and the ball's gravity step, "
     "and the plugin goes on as the rules say",
     checkFaultSweep, ModuleUse::loads},
    {"rules",
     "the module's console lines, chat lines and game calls agree with the reference model on "
     "every sequence of up to D commands over the rules' alphabet (D is --depth, 4 unless it "
     "says otherwise)",
     checkRules, ModuleUse::loads},
    {"threads",
     "the module starts no thread and leaves none behind, calls the host only on the thread that "
     "called it, and while it handles an event makes no call that waits (sleeping, waiting on a "
     "lock or a condition, file, pipe or socket input and output, starting a process) and uses "
     "at most the handler bound of processor time",
     checkThreads, ModuleUse::loads},
};

// Kept out of kChecks, so findCheck("module") gives null and allChecks does not list it.
constexpr Check kModuleAccepted = {"module", "the module opens and its record is accepted",
                                   checkModuleAccepted, ModuleUse::opensOnly};

}  // namespace

const Check& moduleAccepted() {
    return kModuleAccepted;
}

// The span views static storage, so it stays valid after the call, in table order.
std::span<const Check> allChecks() {
    return kChecks;
}

// The match is exact and case-sensitive: "cvars" finds its row, while "Cvars" or an empty name
// gives null, which the caller must test for.
const Check* findCheck(std::string_view name) {
    for (const Check& c : kChecks)
        if (c.name == name) return &c;
    return nullptr;
}

CheckResult runCheck(const Check& check, const Options& options) {
    try {
        return check.run(options);
    } catch (const std::exception& e) {
        // A std::runtime_error("x") becomes the failure "stopped by an error: x".
        return fail(std::string("stopped by an error: ") + e.what());
    } catch (...) {
        // Exceptions not derived from std::exception carry no what(), so a fixed text stands in.
        return fail(std::string("stopped by ") + kForeignException);
    }
}

}  // namespace host::validate
