#include "memory_use.h"

#if defined(_WIN32)
// psapi.h needs windows.h first.
#include <windows.h>

#include <psapi.h>
#else
#include <unistd.h>
#include <fstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace host::validate {

namespace {

constexpr std::size_t kHeapTolerance = 64 * 1024;
constexpr std::size_t kPagesTolerance = 1024 * 1024;

}  // namespace

MemoryUse memoryInUse() {
#if defined(__SANITIZE_ADDRESS__)
    // Freed blocks wait in the sanitizer's quarantine; ask it what is live.
    return {__sanitizer_get_current_allocated_bytes(), "heap in use", kHeapTolerance};
#elif defined(_WIN32)
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    return {counters.PrivateUsage, "private bytes", kPagesTolerance};
#else
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    // Under valgrind the allocator is replaced and reports nothing.
    if (info.uordblks > 0) return {info.uordblks + info.hblkhd, "heap in use", kHeapTolerance};
#endif
    std::size_t pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return {resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), "resident set",
            kPagesTolerance};
#endif
}

}  // namespace host::validate
