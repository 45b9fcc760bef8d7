#include "validate/checks/own_threads.h"

#include <dirent.h>
#include <dlfcn.h>
#include <time.h>

#include <memory>

namespace host::validate {

int threadCount() {
    const std::unique_ptr<DIR, int (*)(DIR*)> tasks(opendir("/proc/self/task"), closedir);
    if (!tasks) return -1;
    int count = 0;
    while (const dirent* entry = readdir(tasks.get())) count += entry->d_name[0] != '.';
    return count;
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool pinModule(const std::filesystem::path& path) {
    // Opened again without loading it, the open module is marked never to
    // be unmapped; this reference is never closed, as that mark asks.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
}

}  // namespace host::validate
