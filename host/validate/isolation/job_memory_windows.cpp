#include "validate/isolation/job_memory_windows.h"

#include "validate/isolation/handle_windows.h"

#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace host::validate {

namespace {

// What the process has mapped of sections that no file backs (the page
// file's), committed.
std::size_t pageFileSections(HANDLE process) {
    std::size_t total = 0;
    MEMORY_BASIC_INFORMATION region{};
    wchar_t name[MAX_PATH];
    for (const char* at = nullptr;
         VirtualQueryEx(process, at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_MAPPED &&
            GetMappedFileNameW(process, region.BaseAddress, name, MAX_PATH) == 0)
            total += region.RegionSize;
        if (region.RegionSize == 0) break;
    }
    return total;
}

}  // namespace

// A walk runs on a thread that nothing waits for. Under Wine, a look into
// another process's memory waits for that process to answer, which a module
// can keep from ever happening; the watch must still keep the time and the
// memory bound, and end the job, whatever the walk does. A walk that never
// ends keeps its thread and this state until the validator ends.
struct JobMemory::Walk {
    std::atomic<bool> done{false};
    std::atomic<std::size_t> sections{0};
};

std::size_t JobMemory::operator()(HANDLE job) {
    if (walk_ && walk_->done) {
        sections_ = walk_->sections;
        walk_.reset();
    }
    const bool startWalk = looks_++ % kLooksBetweenWalks == 0 && !walk_;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    std::size_t peak = 0;
    if (QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof(info),
                                  nullptr))
        peak = info.PeakJobMemoryUsed;
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        ULONG_PTR more[255];
    } ids{};
    ids.list.NumberOfAssignedProcesses = 256;
    std::size_t total = 0;
    std::vector<Handle> toWalk;
    if (QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof(ids), nullptr)) {
        for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i) {
            Handle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE,
                                       static_cast<DWORD>(ids.list.ProcessIdList[i])));
            PROCESS_MEMORY_COUNTERS counters{};
            counters.cb = sizeof(counters);
            if (process.h && GetProcessMemoryInfo(process.h, &counters, sizeof(counters)))
                total += counters.PagefileUsage;
            if (process.h && startWalk) toWalk.push_back(std::move(process));
        }
    }
    if (startWalk) {
        walk_ = std::make_shared<Walk>();
        std::thread([walk = walk_, processes = std::move(toWalk)] {
            std::size_t sections = 0;
            for (const Handle& process : processes) sections += pageFileSections(process.h);
            walk->sections = sections;
            walk->done = true;
        }).detach();
    }
    return std::max(peak, total) + sections_;
}

}  // namespace host::validate
