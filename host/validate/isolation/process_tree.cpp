#include "isolation/process_tree.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace host::validate {

std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> out;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream children(task.path() / "children");
        for (long child = 0; children >> child;) out.push_back(static_cast<pid_t>(child));
    }
    return out;
}

namespace {

// Whether the file lives in memory: memfd and POSIX shared memory are tmpfs.
bool inMemory(const struct statfs& fs) {
    return fs.f_type == TMPFS_MAGIC || fs.f_type == HUGETLBFS_MAGIC;
}

// The files in memory the process holds open, by device and inode, with
// the bytes each holds.
void addMemoryFiles(pid_t pid, std::map<std::pair<dev_t, ino_t>, std::size_t>& files) {
    std::error_code error;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
        struct stat file {};
        struct statfs fs {};
        const std::string path = fd.path().string();
        // Through the link to what it names, whatever its name says.
        if (::stat(path.c_str(), &file) != 0 || ::statfs(path.c_str(), &fs) != 0) continue;
        if (!S_ISREG(file.st_mode) || !inMemory(fs)) continue;
        files[{file.st_dev, file.st_ino}] = static_cast<std::size_t>(file.st_blocks) * 512;
    }
}

std::size_t residentBytes(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::size_t pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

std::vector<pid_t> processesBelow(pid_t root) {
    std::vector<pid_t> found;
    std::vector<pid_t> pending = childrenOf(root);
    while (!pending.empty()) {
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
    if (name == std::string::npos || name + 2 >= text.size()) return false;
    const char state = text[name + 2];
    return state != 'Z' && state != 'X';
}

std::size_t memoryBytesBelow(pid_t root) {
    std::size_t total = 0;
    std::map<std::pair<dev_t, ino_t>, std::size_t> files;
    for (pid_t pid : processesBelow(root)) {
        total += residentBytes(pid);
        addMemoryFiles(pid, files);
    }
    for (const auto& [file, bytes] : files) total += bytes;
    return total;
}

}  // namespace host::validate
