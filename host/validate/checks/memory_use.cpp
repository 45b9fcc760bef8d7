#include "validate/checks/memory_use.h"

#if defined(_WIN32)
#include <windows.h>

#include <vector>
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

constexpr std::size_t kHeapTolerance = std::size_t{64} * 1024;
constexpr std::size_t kPagesTolerance = std::size_t{1024} * 1024;

}  // namespace

MemoryUse memoryInUse() {
#if defined(__SANITIZE_ADDRESS__)
    // Freed blocks wait in the sanitizer's quarantine; ask it what is live.
    return {__sanitizer_get_current_allocated_bytes(), "heap in use", kHeapTolerance};
#elif defined(_WIN32)
    // The busy blocks of every heap, the C run-time's among them: Wine
    // counts no private bytes, but its heaps walk as Windows' do.
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 16);
    const DWORD listed = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    heaps.resize(listed <= heaps.size() ? listed : 0);
    std::size_t busy = 0;
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += entry.cbData;
        HeapUnlock(heap);
    }
    return {busy, "heap in use", kHeapTolerance};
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
