/*
 * Adds up the resident memory of a root's descendants by walking /proc depth first: a process
 * taken from the pending list adds its own pages, then puts its children on the list.
 */
#include "process_tree.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace host::validate {

namespace {

// The children of every thread of the process.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> out;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // With the error code, a process already gone gives an empty range here instead of a throw.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream children(task.path() / "children");
        for (long child = 0; children >> child;) out.push_back(static_cast<pid_t>(child));
    }
    return out;
}

std::size_t residentBytes(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    // statm counts in pages: 300 resident pages of 4096 bytes give 1228800.
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

std::size_t residentBytesBelow(pid_t root) {
    std::size_t total = 0;
    std::vector<pid_t> pending = childrenOf(root);
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        total += residentBytes(pid);
        for (pid_t child : childrenOf(pid)) pending.push_back(child);
    }
    return total;
}

}  // namespace host::validate
