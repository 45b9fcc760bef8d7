#pragma once

// Looking at processes from a test: whether one still runs, the processes
// the hanging test modules report, and bounded waits instead of fixed sleeps.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <istream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "validate/isolation/process_tree.h"

namespace probe {

// True while the process exists and is no zombie: a zombie runs nothing,
// and where no init reaps orphans they may stay zombies for long.
inline bool running(pid_t pid) {
    return host::validate::isRunning(pid);
}

// Polls until the condition holds or the bound has passed; whether it held.
template <typename Condition>
bool eventually(Condition condition,
                std::chrono::milliseconds bound = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The process ids a text lists, apart by white space, in their order.
inline std::vector<pid_t> pidsIn(std::istream&& text) {
    std::vector<pid_t> out;
    for (long pid = 0; text >> pid;) out.push_back(static_cast<pid_t>(pid));
    return out;
}

// An empty file of our own, removed when it goes. The hanging test modules
// add a line "<check process> <grandchild>" to the file that ZQV_PID_FILE
// names; any of those processes a failed test leaves running is killed.
class PidFile {
public:
    PidFile() {
        std::string name = (std::filesystem::temp_directory_path() / "zqv-pids-XXXXXX").string();
        const int fd = mkstemp(name.data());
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "mkstemp");
        ::close(fd);
        path_ = name;
    }
    PidFile(const PidFile&) = delete;
    PidFile& operator=(const PidFile&) = delete;
    ~PidFile() {
        for (pid_t pid : pids())
            if (running(pid) && ours(pid)) ::kill(pid, SIGKILL);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

    // Every process the file names, in the order written.
    std::vector<pid_t> pids() const { return pidsIn(std::ifstream(path_)); }

private:
    // A pid may have been taken by another process since; only one of the
    // host's own is killed.
    static bool ours(pid_t pid) {
        std::error_code error;
        const auto exe =
            std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        return !error && exe == std::filesystem::weakly_canonical(ZANQUIL_HOST_PATH);
    }

    std::filesystem::path path_;
};

// Sets an environment variable for as long as it lives.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        ::setenv(name, value.c_str(), 1);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { ::unsetenv(name_); }

private:
    const char* name_;
};

}  // namespace probe
