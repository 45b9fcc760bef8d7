#pragma once

#include <filesystem>
#include <memory>

#include "validate/checks/wait_watch.h"

// Where a thread's system calls are out of the process's sight (Windows),
// the waiting and input and output functions a loaded module imports are
// routed through functions of ours that tell the wait watch of each call,
// until the module's imports are restored; elsewhere it does nothing.
namespace host::validate {

class ImportWatch {
public:
    explicit ImportWatch(WaitWatch& waits);
    ImportWatch(const ImportWatch&) = delete;
    ImportWatch& operator=(const ImportWatch&) = delete;
    ~ImportWatch();

    // Once the module is loaded: its own imports, none of the host's.
    void watch(const std::filesystem::path& module);
    // Before the module is unloaded, whose import table then goes.
    void restore();

    struct Patches;

private:
    [[maybe_unused]] WaitWatch& waits_;
    std::unique_ptr<Patches> patches_;
};

}  // namespace host::validate
