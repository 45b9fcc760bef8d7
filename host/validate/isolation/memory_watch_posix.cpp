// The memory watch never stats a path it has not first placed on a memory
// file system by its mount: a module may hold descriptors of a file system
// of its own whose server never answers (FUSE), and a stat there never
// returns. A descriptor's mount is read from /proc/PID/fdinfo, the mount's
// type from /proc/PID/mountinfo; the file itself is then opened with O_PATH
// (which asks its file system nothing) and its mount read again from this
// process's own descriptor, so that one swapped in between is not entered
// either.
#include "validate/isolation/memory_watch_posix.h"

#include "io/unique_fd.h"
#include "validate/isolation/process_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/kcmp.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace host::validate {

namespace {

using Clock = std::chrono::steady_clock;

// How a file's bytes are told: by its blocks, or, on ramfs, which keeps
// none, by its size.
enum class Kind { blocks, size };

// How reading a part of a process went.
enum class Got { read, gone, denied };

// Refused is denied; any other failure is a process on its way out (its
// mount table, for one, fails with EINVAL once its namespaces have gone).
Got failed(int error) {
    return error == EACCES || error == EPERM ? Got::denied : Got::gone;
}

// The whole of a small /proc file.
Got readText(const std::string& path, std::string& text) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return failed(errno);
    text.clear();
    return readAll(fd.get(), text) ? Got::read : failed(errno);
}

Got readLink(const std::string& path, std::string& target) {
    std::array<char, 4096> buffer;
    const ssize_t got = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (got < 0) return failed(errno);
    target.assign(buffer.data(), static_cast<std::size_t>(got));
    return Got::read;
}

// The mount an fdinfo file names; -1 when it names none.
int mountIdIn(const std::string& fdinfo) {
    const std::size_t at = fdinfo.find("mnt_id:");
    return at == std::string::npos ? -1 : std::atoi(fdinfo.c_str() + at + 7);
}

std::string procPath(pid_t pid, const char* part) {
    return "/proc/" + std::to_string(pid) + "/" + part;
}

// The mounts of memory file systems the kernel keeps for itself and no
// table shows: the one of memfds, shared anonymous memory and System V
// segments, and one of hugetlbfs for each size of huge page.
struct KernelMounts {
    std::vector<std::pair<int, dev_t>> mounts;
    dev_t shared = 0;  // memfds and shared anonymous memory
};

// Adds the mount of a memfd made with these flags, if the kernel makes one.
void addMemfdMount(unsigned flags, KernelMounts& out, bool shared) {
    const UniqueFd fd(memfd_create("zanquil-probe", MFD_CLOEXEC | flags));
    struct stat file {};
    std::string fdinfo;
    if (fd.get() < 0 || ::fstat(fd.get(), &file) != 0 ||
        readText("/proc/self/fdinfo/" + std::to_string(fd.get()), fdinfo) != Got::read)
        return;
    out.mounts.emplace_back(mountIdIn(fdinfo), file.st_dev);
    if (shared) out.shared = file.st_dev;
}

const KernelMounts& kernelMounts() {
    static const KernelMounts found = [] {
        KernelMounts out;
        addMemfdMount(0, out, true);
        addMemfdMount(MFD_HUGETLB, out, false);
        // The sizes of huge page memfd_create names, by their logarithm.
        constexpr unsigned kHugeShift = 26;
        for (const unsigned log : {16U, 19U, 20U, 21U, 23U, 24U, 25U, 28U, 29U, 30U, 31U, 34U})
            addMemfdMount(MFD_HUGETLB | (log << kHugeShift), out, false);
        return out;
    }();
    return found;
}

// Every mount read so far, by id and by device: for each, whether it is
// of a memory file system and how its files count.
struct Mounts {
    std::unordered_map<int, std::optional<Kind>> byId;
    std::unordered_map<dev_t, Kind> memoryDevices;
    std::unordered_set<std::string> tablesRead;

    Mounts() {
        for (const auto& [id, device] : kernelMounts().mounts) {
            byId[id] = Kind::blocks;
            memoryDevices[device] = Kind::blocks;
        }
    }
    void add(const std::string& mountinfo);
};

std::optional<Kind> memoryKind(const std::string& type) {
    if (type == "ramfs") return Kind::size;
    if (type == "tmpfs" || type == "hugetlbfs" || type == "devtmpfs") return Kind::blocks;
    return std::nullopt;
}

// Lines of "ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [FIELDS...] - TYPE ...".
void Mounts::add(const std::string& mountinfo) {
    std::istringstream lines(mountinfo);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        int id = -1, parent = -1;
        unsigned major = 0, minor = 0;
        char colon = 0;
        if (!(fields >> id >> parent >> major >> colon >> minor) || colon != ':') continue;
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream rest(line.substr(dash + 3));
        std::string type;
        rest >> type;
        const std::optional<Kind> kind = memoryKind(type);
        byId[id] = kind;
        if (kind) memoryDevices[makedev(major, minor)] = *kind;
    }
}

using FileKey = std::pair<dev_t, ino_t>;

std::size_t residentBytes(pid_t pid) {
    std::string statm;
    if (readText(procPath(pid, "statm"), statm) != Got::read) return 0;
    std::size_t pages = 0, resident = 0;
    if (std::sscanf(statm.c_str(), "%zu %zu", &pages, &resident) != 2) return 0;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// The process's proportional share of the pages it has resident: a page
// it shares (a fork's copy-on-write pages, a library's) counts a part to
// each process, so a process and the copy it forked count once together.
// Its resident set, which is never less, when the share cannot be read.
std::size_t proportionalBytes(pid_t pid) {
    std::string rollup;
    if (readText(procPath(pid, "smaps_rollup"), rollup) != Got::read) return residentBytes(pid);
    const std::size_t at = rollup.find("\nPss:");
    if (at == std::string::npos) return residentBytes(pid);
    return std::strtoull(rollup.c_str() + at + 5, nullptr, 10) * 1024;
}

// How often a long look reads the resident sets again: a module that
// holds descriptors by the million makes a look take seconds, while its
// heap grows.
constexpr std::chrono::milliseconds kResidentAgain{50};

// One look at the memory below a root.
struct Scan {
    std::size_t bound;
    std::optional<Clock::time_point> until;
    std::vector<pid_t> pids;
    Mounts mounts;
    std::map<FileKey, std::size_t> files;
    std::size_t resident = 0;
    Clock::time_point residentRead{};
    std::size_t inFiles = 0;

    std::size_t bytes() const { return resident + inFiles; }
    bool pastBound() const { return bytes() > bound; }
    // Whether to stop: past the time or the bound, the resident sets read
    // again when they are old.
    bool stop() {
        const Clock::time_point now = Clock::now();
        if (now - residentRead >= kResidentAgain) {
            resident = 0;
            for (const pid_t pid : pids) resident += residentBytes(pid);
            // Resident sets count a shared page once for each process, and
            // are cheap to read; past the bound, the processes' shares say
            // what they hold together.
            if (pastBound()) {
                resident = 0;
                for (const pid_t pid : pids) resident += proportionalBytes(pid);
            }
            residentRead = now;
        }
        return (until && now >= *until) || pastBound();
    }
    void addFile(FileKey key, std::size_t size) {
        auto [at, added] = files.try_emplace(key, 0);
        if (!added && at->second >= size) return;
        inFiles += size - at->second;
        at->second = size;
    }
};

// Counts the file a /proc link names, once it is known to be in memory;
// denied when the link may not be followed.
Got countLinked(const std::string& link, Scan& scan) {
    // O_PATH asks the file's file system nothing.
    const UniqueFd fd(::open(link.c_str(), O_PATH | O_CLOEXEC));
    if (fd.get() < 0) return failed(errno);
    std::string fdinfo;
    if (readText("/proc/self/fdinfo/" + std::to_string(fd.get()), fdinfo) != Got::read)
        return Got::gone;
    // What the link names now, which may not be what it named a moment ago.
    const auto mount = scan.mounts.byId.find(mountIdIn(fdinfo));
    if (mount == scan.mounts.byId.end() || !mount->second) return Got::gone;
    struct stat file {};
    if (::fstat(fd.get(), &file) != 0 || !S_ISREG(file.st_mode)) return Got::read;
    const auto bytes = *mount->second == Kind::size
                           ? static_cast<std::size_t>(file.st_size)
                           : static_cast<std::size_t>(file.st_blocks) * 512;
    scan.addFile({file.st_dev, file.st_ino}, bytes);
    return Got::read;
}

// The process's mount table, read through once for each table seen.
Got readMounts(pid_t pid, Scan& scan) {
    std::string table;
    if (const Got got = readText(procPath(pid, "mountinfo"), table); got != Got::read) return got;
    if (scan.mounts.tablesRead.insert(table).second) scan.mounts.add(table);
    return Got::read;
}

// The open file an fdinfo file tells of: its mount and inode lines.
std::string fileIn(const std::string& fdinfo) {
    std::string file;
    for (const char* field : {"mnt_id:", "ino:"}) {
        const std::size_t at = fdinfo.find(field);
        if (at != std::string::npos) file += fdinfo.substr(at, fdinfo.find('\n', at) - at);
    }
    return file;
}

// How often a descriptor is read afresh when it is another file each time
// it is read; past that it cannot be told.
constexpr int kDescriptorLooks = 16;

// One descriptor of the process: counted when its mount is of memory; one
// on a mount no table shows (detached, or of a namespace out of sight)
// cannot be told and is denied, unless it is no file of a path at all (a
// pipe, a socket, an anonymous inode). One closed and opened again as
// another file while it is read is read again.
Got countDescriptor(pid_t pid, const std::string& fd, Scan& scan, int looks = kDescriptorLooks) {
    const std::string base = "/proc/" + std::to_string(pid);
    std::string fdinfo;
    if (const Got got = readText(base + "/fdinfo/" + fd, fdinfo); got != Got::read)
        return got == Got::gone ? Got::read : got;
    const auto mount = scan.mounts.byId.find(mountIdIn(fdinfo));
    if (mount != scan.mounts.byId.end()) {
        if (!mount->second) return Got::read;
        const Got got = countLinked(base + "/fd/" + fd, scan);
        return got == Got::gone ? Got::read : got;
    }
    std::string target, table, now;
    if (readLink(base + "/fd/" + fd, target) != Got::read || !target.starts_with('/'))
        return Got::read;
    // The link may name a file opened since the fdinfo was read.
    if (readText(base + "/fdinfo/" + fd, now) != Got::read) return Got::read;
    if (fileIn(now) != fileIn(fdinfo))
        return looks > 1 ? countDescriptor(pid, fd, scan, looks - 1) : Got::denied;
    // Mounted since its table was read, perhaps.
    if (const Got got = readText(base + "/mountinfo", table); got != Got::read)
        return got == Got::gone ? Got::read : got;
    scan.mounts.add(table);
    if (!scan.mounts.byId.contains(mountIdIn(fdinfo))) return Got::denied;
    return countDescriptor(pid, fd, scan, looks);
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// How often the clock is read among a process's descriptors.
constexpr int kDescriptorsPerLook = 256;

// Whether two descriptors of the process are one open file (one dup'ed).
bool sameFile(pid_t pid, long fd, long other) {
    return syscall(SYS_kcmp, pid, pid, KCMP_FILE, fd, other) == 0;
}

Got countDescriptors(pid_t pid, Scan& scan) {
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(procPath(pid, "fd").c_str()));
    if (!dir) return failed(errno);
    int seen = 0;
    long previous = -1;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] == '.') continue;
        if (++seen % kDescriptorsPerLook == 0 && scan.stop()) return Got::read;
        const long fd = std::atol(entry->d_name);
        // Copies of one open file, side by side, are read once.
        if (previous >= 0 && sameFile(pid, previous, fd)) continue;
        if (countDescriptor(pid, entry->d_name, scan) == Got::denied) return Got::denied;
        previous = fd;
    }
    return Got::read;
}

// Shared memory of no file, which only the privileged may open through
// map_files: as large as its mapping, which it cannot outgrow.
bool isAnonymousShared(const std::string& path) {
    return path == "/dev/zero (deleted)" || path == "/anon_hugepage (deleted)" ||
           path.starts_with("/SYSV");
}

// One mapping of a file in memory that no descriptor counted. map_files
// opens only to the privileged: without them a deleted file, which only
// its mappings keep, cannot be told and is denied, and a named one counts
// by what the process keeps resident of it.
Got countMapping(pid_t pid, const std::string& line, Scan& scan) {
    unsigned long start = 0, end = 0, offset = 0, inode = 0;
    unsigned major = 0, minor = 0;
    int pathAt = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx %*s %lx %x:%x %lu %n", &start, &end, &offset, &major,
                    &minor, &inode, &pathAt) < 6 ||
        inode == 0)
        return Got::read;
    const dev_t device = makedev(major, minor);
    const FileKey key{device, static_cast<ino_t>(inode)};
    if (!scan.mounts.memoryDevices.contains(device) || scan.files.contains(key)) return Got::read;
    const std::string path = pathAt > 0 ? line.substr(static_cast<std::size_t>(pathAt)) : "";
    char range[64];
    std::snprintf(range, sizeof range, "map_files/%lx-%lx", start, end);
    const Got got = countLinked(procPath(pid, range), scan);
    if (got != Got::denied) return Got::read;
    if (isAnonymousShared(path)) {
        scan.addFile(key, end - start);
        return Got::read;
    }
    return path.ends_with(" (deleted)") ? Got::denied : Got::read;
}

Got countMappings(pid_t pid, Scan& scan) {
    std::string maps;
    if (const Got got = readText(procPath(pid, "maps"), maps); got != Got::read) return got;
    std::istringstream lines(maps);
    for (std::string line; std::getline(lines, line);)
        if (countMapping(pid, line, scan) == Got::denied) return Got::denied;
    return Got::read;
}

// The descriptors of the process, its mount table read first.
Got countHeld(pid_t pid, Scan& scan) {
    const Got got = readMounts(pid, scan);
    return got == Got::read ? countDescriptors(pid, scan) : got;
}

// Whether the process still has its memory: one on its way out, which
// has let it go, is refused to others as an undumpable one is.
bool hasMemory(pid_t pid) {
    std::string statm;
    std::size_t pages = 0;
    return readText(procPath(pid, "statm"), statm) == Got::read &&
           std::sscanf(statm.c_str(), "%zu", &pages) == 1 && pages > 0;
}

// Reads every process with `part`, until one denies or the look stops;
// whether it went through.
bool readEach(Got (*part)(pid_t, Scan&), Scan& scan, MemoryCount& out) {
    for (const pid_t pid : scan.pids) {
        if (scan.stop()) {
            out.cut = true;
            return false;
        }
        if (part(pid, scan) == Got::denied && hasMemory(pid)) {
            out.unreadable = true;
            return false;
        }
    }
    return true;
}

}  // namespace

MemoryCount countMemoryBelow(pid_t root, std::size_t bound,
                             std::optional<Clock::time_point> until) {
    Scan scan{bound, until, processesBelow(root), {}, {}, 0, {}, 0};
    std::string own;
    if (readText("/proc/self/mountinfo", own) == Got::read) scan.mounts.add(own);
    MemoryCount out;
    // The resident sets first, at the first stop: a module over its bound on
    // the heap is found however many descriptors it holds. Every process's
    // descriptors before any mapping, so that a mapped file some descriptor
    // holds is known, not denied, to a validator without privilege.
    if (readEach(countHeld, scan, out)) readEach(countMappings, scan, out);
    out.bytes = scan.bytes();
    out.cut = out.cut || out.unreadable || scan.pastBound();
    return out;
}

void limitDescriptors() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    if (limit.rlim_max > kDescriptorLimit) limit.rlim_max = kDescriptorLimit;
    if (limit.rlim_cur > limit.rlim_max) limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

bool overMemory(const MemoryCount& count, std::size_t bound) {
    return count.unreadable || count.bytes > bound;
}

}  // namespace host::validate
