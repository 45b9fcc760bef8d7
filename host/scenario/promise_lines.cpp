#include "promise_lines.h"

#include "transcript.h"

namespace host {

void reportBrokenPromises(World& world) {
    world.setHookObserver([&world, tablesBefore = 0](const HookRun& run) mutable {
        const int tables = world.variableTablesAsked(true);
        if (!run.ended) {
            tablesBefore = tables;
            return;
        }
        if (tables != tablesBefore) world.emit(tableWithOutputsLine(run.event));
        if (run.liveWrappers != 0) world.emit(wrappersAliveLine(run.event, run.liveWrappers));
    });
}

void reportWrappersAfterUnload(const World& world) {
    if (world.liveWrappers() != 0) world.emit(wrappersAfterUnloadLine(world.liveWrappers()));
}

}  // namespace host
