#include "instruction_count.h"

#include <cstdio>
#include <string>

#include <fmt/format.h>
#include <valgrind/callgrind.h>

namespace bench {

int countInstructions(const CaseInfo& info, int variables, Side side, int events) {
    if (!RUNNING_ON_VALGRIND) {
        std::fputs(
            "zanquil_bench: --instructions counts only under valgrind --tool=callgrind "
            "--collect-atstart=no (bench/instructions.py runs it so)\n",
            stderr);
        return 2;
    }
    CaseWorld cw(info.kind, variables, side);
    // Every text is made before the runs, whose allocations it would shift.
    const std::string label = fmt::format("{}/{}/{}", info.name, sideName(side), variables);
    const std::string requests = label + "/requests", first = label + "/1", second = label + "/2";
    // As many uncounted runs first, so that the heap has settled.
    for (int i = 0; i < events; ++i) {
        cw.event();
        cw.reopen();
    }
    for (int i = 0; i < events; ++i) {
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_TOGGLE_COLLECT;
    }
    // The client request reads its text after the statement that passes it,
    // so each is a named string.
    CALLGRIND_DUMP_STATS_AT(requests.c_str());
    for (const std::string* name : {&first, &second}) {
        for (int i = 0; i < events; ++i) {
            CALLGRIND_TOGGLE_COLLECT;
            cw.event();
            CALLGRIND_TOGGLE_COLLECT;
            cw.reopen();
        }
        CALLGRIND_DUMP_STATS_AT(name->c_str());
    }
    return 0;
}

}  // namespace bench
