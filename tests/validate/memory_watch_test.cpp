// The memory watch against processes of the test's own: what it counts of
// files in memory however they are held, what it will not look into, and
// that a process it cannot read counts as over any bound.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "validate/isolation/memory_watch_posix.h"

namespace {

using host::validate::countMemoryBelow;
using host::validate::MemoryCount;
using host::validate::overMemory;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kHeld = 64 * kMiB;
constexpr std::size_t kEverything = SIZE_MAX;

// What a holder's setup says: empty once it holds what it was to, else
// why it could not.
using Setup = std::function<std::string()>;

// A process of the test's own, the only child of the test's process while
// it runs, that sets something up, tells, and waits to be killed.
class Holder {
public:
    explicit Holder(const Setup& setup) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            const std::string why = setup();
            const std::string told = why.empty() ? "+" : "-" + why;
            (void)!::write(ends[1], told.data(), told.size());
            ::close(ends[1]);
            for (;;) pause();
        }
        ::close(ends[1]);
        char buffer[512];
        for (ssize_t got = 0; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
            told_.append(buffer, static_cast<std::size_t>(got));
        ::close(ends[0]);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() { end(); }
    void end() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid() const { return pid_; }
    bool ready() const { return told_ == "+"; }
    // Why it is not ready.
    std::string why() const { return told_.empty() ? "it ended" : told_.substr(1); }

private:
    pid_t pid_ = -1;
    std::string told_;
};

MemoryCount countBelowThisProcess(std::size_t bound = kEverything) {
    return countMemoryBelow(getpid(), bound, std::nullopt);
}

std::string failure(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Writes kHeld bytes into the file a page-sized block at a time, so that
// the writer's own resident set stays small.
bool fill(int fd) {
    static const std::vector<char> block(4096, 1);
    for (std::size_t done = 0; done < kHeld; done += block.size())
        if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
            return false;
    return true;
}

// What an idle holder counts: the baseline the figures below stand on.
std::size_t idleBytes() {
    const Holder idle([] { return std::string(); });
    const MemoryCount count = countBelowThisProcess();
    EXPECT_FALSE(count.unreadable);
    return count.bytes;
}

// A user and a mount namespace of the holder's own, the test's user its
// root in it.
std::string enterOwnNamespaces() {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return failure("unshare");
    const auto write = [](const char* file, const std::string& text) {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        const bool done =
            fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        if (fd >= 0) ::close(fd);
        return done;
    };
    if (!write("/proc/self/setgroups", "deny") ||
        !write("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !write("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return failure("mapping the user");
    return {};
}

struct MountedCase {
    const char* name;
    const char* type;
};

class MemoryWatchMounted : public ::testing::TestWithParam<MountedCase> {};

// A file system in memory that the module mounts where only it sees it is
// found through its own mount table.
TEST_P(MemoryWatchMounted, CountsAFileHeldOpenInIt) {
    const std::size_t idle = idleBytes();
    const std::string type = GetParam().type;
    const Holder holder([&] {
        if (std::string why = enterOwnNamespaces(); !why.empty()) return why;
        if (mount("zqv", "/tmp", type.c_str(), 0, nullptr) != 0) return failure("mount");
        const int fd = ::open("/tmp/held", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        return fd >= 0 && fill(fd) ? std::string() : failure("writing");
    });
    if (!holder.ready()) GTEST_SKIP() << "no user namespace with a mount here: " << holder.why();
    const MemoryCount count = countBelowThisProcess();
    EXPECT_FALSE(count.unreadable);
    EXPECT_GE(count.bytes, idle + kHeld - kMiB) << type;
}

INSTANTIATE_TEST_SUITE_P(MemoryWatch, MemoryWatchMounted,
                         ::testing::Values(MountedCase{"Ramfs", "ramfs"},
                                           MountedCase{"Tmpfs", "tmpfs"}),
                         caseName);

// Two descriptors and a mapping of one memfd are one file.
TEST(MemoryWatch, CountsAFileOnceHoweverItIsHeld) {
    const std::size_t idle = idleBytes();
    const Holder holder([] {
        const int fd = memfd_create("zqv-twice", MFD_CLOEXEC);
        if (fd < 0 || !fill(fd) || dup(fd) < 0) return failure("memfd");
        // Mapped, not touched: none of it resident.
        const void* view = mmap(nullptr, kHeld, PROT_READ, MAP_SHARED, fd, 0);
        return view == MAP_FAILED ? failure("mmap") : std::string();
    });
    ASSERT_TRUE(holder.ready()) << holder.why();
    const MemoryCount count = countBelowThisProcess();
    EXPECT_FALSE(count.unreadable);
    EXPECT_GE(count.bytes, idle + kHeld - kMiB);
    EXPECT_LT(count.bytes, idle + 2 * kHeld - 8 * kMiB);
}

// A holder's heap and the copy of it a fork keeps: untouched by the copy,
// its pages are shared and count once (each process's resident set shows
// them whole); written by the copy, they are two.
struct ForkCase {
    const char* name;
    bool copyWrites;
    bool over;
};

class MemoryWatchForked : public ::testing::TestWithParam<ForkCase> {};

TEST_P(MemoryWatchForked, CountsTheCopyOfAForkAsWhatItHoldsOfItsOwn) {
    const std::size_t idle = idleBytes();
    const bool copyWrites = GetParam().copyWrites;
    const Holder holder([copyWrites] {
        auto* heap = static_cast<char*>(
            mmap(nullptr, kHeld, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        if (heap == MAP_FAILED) return failure("mmap");
        std::memset(heap, 1, kHeld);
        int ready[2];
        if (pipe(ready) != 0) return failure("pipe");
        if (fork() == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Not holding the holder's word open.
            close_range(3, static_cast<unsigned>(ready[1]) - 1, 0);
            close_range(static_cast<unsigned>(ready[1]) + 1, ~0U, 0);
            if (copyWrites) std::memset(heap, 2, kHeld);
            (void)!::write(ready[1], "+", 1);
            for (;;) pause();
        }
        char told = 0;
        return ::read(ready[0], &told, 1) == 1 ? std::string() : failure("the copy");
    });
    ASSERT_TRUE(holder.ready()) << holder.why();
    const std::size_t bound = idle + kHeld + kHeld / 2;
    const MemoryCount count = countBelowThisProcess(bound);
    EXPECT_FALSE(count.unreadable);
    EXPECT_EQ(overMemory(count, bound), GetParam().over)
        << count.bytes << " bytes against a bound of " << bound;
}

INSTANTIATE_TEST_SUITE_P(MemoryWatch, MemoryWatchForked,
                         ::testing::Values(ForkCase{"Untouched", false, false},
                                           ForkCase{"Written", true, true}),
                         caseName);

// Filled through windows it drops again, and its descriptor closed: only
// the mapping keeps the file, and no process's resident set shows it.
TEST(MemoryWatch, CountsAMemfdOnlyAMappingKeepsWhateverItsPagesSay) {
    const std::size_t idle = idleBytes();
    const Holder holder([] {
        const int fd = memfd_create("zqv-dropped", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(kHeld)) != 0) return failure("memfd");
        auto* view = static_cast<char*>(mmap(nullptr, kHeld, PROT_WRITE, MAP_SHARED, fd, 0));
        ::close(fd);
        if (view == MAP_FAILED) return failure("mmap");
        constexpr std::size_t kWindow = 4 * kMiB;
        for (std::size_t at = 0; at < kHeld; at += kWindow) {
            std::memset(view + at, 1, kWindow);
            if (madvise(view + at, kWindow, MADV_DONTNEED) != 0) return failure("madvise");
        }
        return std::string();
    });
    ASSERT_TRUE(holder.ready()) << holder.why();
    const MemoryCount count = countBelowThisProcess();
    // Read through map_files by the privileged, over any bound for others.
    EXPECT_TRUE(overMemory(count, idle + kHeld / 2))
        << count.bytes << " bytes, over " << idle << " idle";
    if (!count.unreadable) {
        EXPECT_GE(count.bytes, idle + kHeld - kMiB);
    }
}

// A process that will not be read counts as over any bound; the same
// holder readable counts as it is. Run as an ordinary user, which root
// becomes in a process of its own for the test.
TEST(MemoryWatch, CountsAProcessItCannotReadAsOverTheBound) {
    enum : int { asExpected, undumpableRead, dumpableDenied, cannotDrop };
    const pid_t watcher = fork();
    if (watcher == 0) {
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0 ||
             // Which the change of user took away, as it does.
             prctl(PR_SET_DUMPABLE, 1) != 0))
            _exit(cannotDrop);
        const auto count = [](bool dumpable) {
            const Holder holder([dumpable] {
                if (!dumpable && prctl(PR_SET_DUMPABLE, 0) != 0) return failure("prctl");
                // Held and mapped: the mapping is known by the descriptor,
                // which map_files would not open to this user.
                const int fd = memfd_create("zqv-hidden", MFD_CLOEXEC);
                if (fd < 0 || !fill(fd)) return failure("memfd");
                const void* view = mmap(nullptr, kHeld, PROT_READ, MAP_SHARED, fd, 0);
                return view == MAP_FAILED ? failure("mmap") : std::string();
            });
            return holder.ready() ? countBelowThisProcess(2 * kHeld) : MemoryCount{};
        };
        if (!overMemory(count(false), 2 * kHeld)) _exit(undumpableRead);
        _exit(count(true).unreadable ? dumpableDenied : asExpected);
    }
    int status = 0;
    ASSERT_EQ(waitpid(watcher, &status, 0), watcher);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == cannotDrop) GTEST_SKIP() << "cannot become user 65534 here";
    EXPECT_NE(WEXITSTATUS(status), undumpableRead) << "an undumpable process counted as read";
    EXPECT_NE(WEXITSTATUS(status), dumpableDenied) << "a readable process counted as unreadable";
    EXPECT_EQ(WEXITSTATUS(status), asExpected);
}

// A process caught on its way out (its namespaces gone, its table of
// mounts failing) counts nothing, never as one that would not be read.
TEST(MemoryWatch, CountsAProcessOnItsWayOutAsNothing) {
    const Holder holder([] {
        for (int churner = 0; churner < 4; ++churner) {
            if (fork() != 0) continue;
            // Gone with the holder, and not holding its word open.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close_range(3, ~0U, 0);
            for (;;) {
                const pid_t brief = fork();
                if (brief == 0) _exit(0);
                waitpid(brief, nullptr, 0);
            }
        }
        return std::string();
    });
    ASSERT_TRUE(holder.ready()) << holder.why();
    int unreadable = 0;
    for (int look = 0; look < 2000; ++look) unreadable += countBelowThisProcess().unreadable;
    EXPECT_EQ(unreadable, 0) << "of 2000 looks";
}

// A descriptor closed and opened again as another file while it is read
// (a pipe, then a file on disk, and back, as a process opens and closes
// files) is read as the file it is now, never as one on a mount no table
// shows: a module's own files never read as memory over the bound.
TEST(MemoryWatch, ReadsADescriptorReplacedWhileItIsReadAsItIsNow) {
    const Holder holder([] {
        if (fork() == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close_range(3, ~0U, 0);
            constexpr int kSwapped = 10;
            for (;;) {
                int ends[2];
                if (pipe(ends) == 0) {
                    dup2(ends[0], kSwapped);
                    close(ends[0]);
                    close(ends[1]);
                }
                usleep(20);
                const int file = ::open("/proc/self/exe", O_RDONLY);
                if (file >= 0) {
                    dup2(file, kSwapped);
                    close(file);
                }
                usleep(20);
            }
        }
        return std::string();
    });
    ASSERT_TRUE(holder.ready()) << holder.why();
    int unreadable = 0;
    for (int look = 0; look < 2000; ++look) unreadable += countBelowThisProcess().unreadable;
    EXPECT_EQ(unreadable, 0) << "of 2000 looks";
}

// Many descriptors take long to read: a look stops at the time it is given.
TEST(MemoryWatch, StopsAtItsDeadline) {
    const Holder holder([] {
        for (int i = 0; i < 2000; ++i)
            if (::open("/dev/null", O_RDONLY | O_CLOEXEC) < 0) return failure("open");
        return std::string();
    });
    ASSERT_TRUE(holder.ready()) << holder.why();
    const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    EXPECT_TRUE(countMemoryBelow(getpid(), kEverything, past).cut);
    EXPECT_FALSE(countBelowThisProcess().cut);
}

// A FUSE file system whose server never answers: the holder keeps its
// /dev/fuse descriptor and never reads it, and its mount's root at kHeldFd.
// The watch must not wait on it, where a stat of that descriptor does.
TEST(MemoryWatch, NeverEntersAFileSystemThatDoesNotAnswer) {
    constexpr int kHeldFd = 100;
    const std::filesystem::path point =
        std::filesystem::temp_directory_path() / ("zqv-fuse-" + std::to_string(getpid()));
    std::filesystem::create_directory(point);
    Holder holder([&] {
        // Opened in the namespace it mounts in, which FUSE asks.
        if (std::string why = enterOwnNamespaces(); !why.empty()) return why;
        const int device = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (device < 0) return failure("/dev/fuse");
        const std::string options =
            "fd=" + std::to_string(device) + ",rootmode=40000,user_id=0,group_id=0";
        if (mount("zqv", point.c_str(), "fuse", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            return failure("mount");
        // O_PATH asks the file system nothing; a stat of it would.
        const int root = ::open(point.c_str(), O_PATH | O_CLOEXEC);
        return root >= 0 && dup2(root, kHeldFd) == kHeldFd ? std::string() : failure("open");
    });
    if (!holder.ready()) {
        std::filesystem::remove(point);
        GTEST_SKIP() << "no FUSE in a user namespace here: " << holder.why();
    }
    auto counted = std::async(std::launch::async, [] { return countBelowThisProcess(); });
    const bool returned = counted.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // The fixture is one that never answers: a stat waits on it, until the
    // holder ends.
    const std::string held =
        "/proc/" + std::to_string(holder.pid()) + "/fd/" + std::to_string(kHeldFd);
    auto statted = std::async(std::launch::async, [&] {
        struct stat file {};
        return ::stat(held.c_str(), &file);
    });
    EXPECT_EQ(statted.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    // Ending the holder aborts its file system, and any wait on it.
    holder.end();
    std::filesystem::remove(point);
    EXPECT_TRUE(returned) << "the watch waited on the file system";
    EXPECT_FALSE(counted.get().unreadable);
}

}  // namespace
