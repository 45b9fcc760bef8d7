#pragma once

// What a job's processes have committed together, as the memory watch
// counts it.
#include <windows.h>

#include <cstddef>
#include <memory>

namespace host::validate {

// The most of what Windows counts for the job and what each process reports
// of its own, with the page-file-backed sections they map, which neither
// includes. The sections are found by walking each process's memory, which
// costs the shared Wine server a call a region, so a walk is started every
// so many looks, the last finished walk's count standing between.
class JobMemory {
public:
    std::size_t operator()(HANDLE job);

private:
    struct Walk;
    static constexpr int kLooksBetweenWalks = 20;
    int looks_ = 0;
    std::size_t sections_ = 0;
    // The walk under way, if any.
    std::shared_ptr<Walk> walk_;
};

}  // namespace host::validate
