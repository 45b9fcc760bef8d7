#pragma once

#include <filesystem>

// What the threads check asks the system of its own process.
namespace host::validate {

// The threads the process has now (Linux: /proc/self/task; Windows: a
// thread snapshot of the process); -1 when the system cannot say.
int threadCount();

// The processor time the calling thread has used, in ms: its own clock,
// which a loaded machine does not run on while the thread waits.
double threadCpuMs();
// The step in which that clock moves, in ms, found by watching it move
// (Wine reads it from the system's ticks of 10 ms); a time read on it may
// be off by that much.
double threadCpuStepMs();

// Keeps the open module at `path` mapped until the process ends, so that a
// thread it left running has its code when the host closes it; false when
// the module was not open.
bool pinModule(const std::filesystem::path& path);

}  // namespace host::validate
