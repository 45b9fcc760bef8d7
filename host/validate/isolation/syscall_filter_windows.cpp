// Windows has no system-call filter of ours: a check's process is held by
// its job object alone.
#include "validate/isolation/syscall_filter.h"

namespace host::validate {

void filterSystemCalls(std::intptr_t) {}

}  // namespace host::validate
