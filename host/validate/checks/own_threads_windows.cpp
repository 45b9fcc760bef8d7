/*
 * Answers for Windows what the threads check asks about its own process: how many threads it has,
 * how much processor time the calling one has used, and whether a module can be kept mapped. The
 * functions share no state, and each reports failure by its return value: -1, 0 or false.
 */
#include "validate/checks/own_threads.h"

#include <windows.h>

#include <tlhelp32.h>

namespace host::validate {

namespace {

// The threads of every process as the system has them now.
struct ThreadSnapshot {
    ThreadSnapshot() = default;
    ThreadSnapshot(const ThreadSnapshot&) = delete;
    ThreadSnapshot& operator=(const ThreadSnapshot&) = delete;
    ~ThreadSnapshot() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
    HANDLE handle = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
};

}  // namespace

int threadCount() {
    const ThreadSnapshot snapshot;
    if (snapshot.handle == INVALID_HANDLE_VALUE) return -1;
    // The snapshot covers every process, so entries are filtered by owner.
    const DWORD self = GetCurrentProcessId();
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot.handle, &entry); more;
         more = Thread32Next(snapshot.handle, &entry))
        count += entry.th32OwnerProcessID == self;
    return count;
}

double threadCpuMs() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    const auto ticks = [](const FILETIME& t) {
        // The high half is widened before the shift, which would be undefined on 32 bits. A sum of
        // 156,250 ticks gives 15.625 ms.
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // In units of 100 ns.
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e4;
}

bool pinModule(const std::filesystem::path& path) {
    HMODULE module = nullptr;
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, path.wstring().c_str(), &module) != 0;
}

}  // namespace host::validate
