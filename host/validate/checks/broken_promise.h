#pragma once

#include <string>

namespace host::validate {

// The promises the checks that play scenarios find broken. A failure
// carries its kind, so that shrinking tells the same failure again by what
// broke, whatever counts and names its text holds.
enum class Promise {
    noWrapperWhenHandlerReturns,
    noWrapperAfterUnload,
    sameRunBeforeFault,
    faultedStepTraced,
    loadFailsWithFault,
    loadSameUpToFault,
    failedLoadLeavesNoHook,
    faultSwallowedWhereContractSays,
    faultReachesHostWhereContractSays,
    handlerStopsAtFault,
    goesOnAfterSwallowedFault,
};

struct Failure {
    Promise kind;
    std::string text;
};

}  // namespace host::validate
