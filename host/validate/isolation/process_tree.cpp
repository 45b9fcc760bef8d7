/*
 * Takes a fresh look at the process tree in /proc on each call and keeps nothing between calls;
 * processesBelow builds its walk on childrenOf.
 */
#include "validate/isolation/process_tree.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace host::validate {

std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> out;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // Given an error code, opening the directory of a process already gone yields an empty loop,
    // not an exception.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream children(task.path() / "children");
        for (long child = 0; children >> child;) out.push_back(static_cast<pid_t>(child));
    }
    return out;
}

std::vector<pid_t> processesBelow(pid_t root) {
    std::vector<pid_t> found;
    std::vector<pid_t> pending = childrenOf(root);
    while (!pending.empty()) {
        // A process is recorded before its children are queued, so a parent precedes its
        // descendants in the result.
        const pid_t pid = pending.back();
        pending.pop_back();
        found.push_back(pid);
        for (pid_t child : childrenOf(pid)) pending.push_back(child);
    }
    return found;
}

bool isRunning(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    // The state follows the name, which may hold anything but ends at the last ')'.
    const std::size_t name = text.rfind(')');
    // In "42 (a) b) S 1" the last ')' is at 8 and the state at 10; a line cut short before it
    // counts as not running.
    if (name == std::string::npos || name + 2 >= text.size()) return false;
    const char state = text[name + 2];
    return state != 'Z' && state != 'X';
}

}  // namespace host::validate
