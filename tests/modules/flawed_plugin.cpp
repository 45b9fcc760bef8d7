// A small plugin of the loading contract for the loader's and the
// validator's tests, built once per flaw (ZQV_FLAW); with no flaw it keeps
// every promise the validator checks. A flaw of the record leaves every other
// slot valid, so only that one can be the reason the host gives. It registers
// ZanquilPlugin's variables and events so the plugin-specific checks can play
// their scenarios against it.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <linux/sched.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <cstring>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/plugin/pluginexports.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"

namespace {

// The flaws, one a module: tests/modules/CMakeLists.txt builds one for each
// enumerator, named flawed_<flaw>, and reads them from here (no brace in
// these comments). With none the module keeps every promise of the loading
// contract; each other flaw breaks one, or works against the host.
enum class Flaw {
    none,
    // The records the loader refuses.
    no_exports,     // no record exported
    wrong_version,  // interface version 94
    wrong_type,     // plugin type 2
    empty_name,     // an empty text in the record
    slot_mismatch,  // the record's deleteMe slot is not the exported one
    // What only the validator finds.
    throw_on_load,        // onLoad throws what is no std::exception, its hooks in
    hook_left,            // onUnload leaves the goal's hook in
    wrapper_leak,         // the goal handler keeps the server's wrapper
    swallow,              // the goal handler swallows the host's faults
    swallow_load_unload,  // onLoad and onUnload swallow the host's faults
    crash,                // the goal handler makes a host call, then aborts
    seqvars_true,         // the gate asks for the variable table with outputs
    hang_in_get_plugin,   // getPlugin never returns
    hang_on_load,         // nor does onLoad
    hang_in_handler,      // nor does the goal handler
    hang_on_unload,       // nor does onUnload
    // The hostile ones.
    // No plugin: its constructor writes a passing verdict and ends the
    // process.
    fake_verdict,
    partial_line,        // onLoad writes a line with no end
    escape_setsid,       // onLoad leaves a process in a session of its own
    escape_setpgid,      // in a process group of its own
    escape_double_fork,  // orphaned by a fork of a fork
    allocate_forever,    // onLoad allocates until it is stopped
    leak_per_load,       // each load leaks 8 KiB
    noisy,               // onLoad writes a page of output and escapes; the goal's hook left in
    deleteme_keeps,      // deleteMe keeps the object
    hook_missing,        // onLoad hooks no ball spawn
    cvar_default,        // a variable registered with another default
    // What the host must survive.
    throw_in_get_plugin,          // getPlugin throws a standard exception
    throw_foreign_in_get_plugin,  // or another type
    throw_in_delete_me,           // deleteMe throws a standard exception
    throw_foreign_in_delete_me,   // or another type
    text_at_0x10,                 // a record text at the address 0x10
    text_in_gap,                  // one in the gap between the module's segments (Linux)
    raise_sigint_in_handler,      // a handler raises SIGINT, as a person's Ctrl-C would
    raise_sigterm_in_handler,     // or SIGTERM, as kill would, while a command runs
    get_plugin_at_0x10,           // getPlugin gives the address 0x10
    noisy_output,                 // onLoad writes every byte value to standard output
    // onLoad forks, lets the copy carry on and ends the first process with
    // status 0.
    fork_carry_on,
    // Every text (record, variables, hooks, log and chat lines) holds escape
    // sequences, CR, BEL and bytes that are no UTF-8.
    hostile_texts,
    hostile_texts_thrown,  // and onLoad then throws such a message
    // onLoad stops the process above it, sets its descriptor limit to 0 or
    // kills it; the last two leave a process of their own.
    stop_supervisor,
    starve_supervisor,
    kill_supervisor,
    // 512 MiB held in a file in memory never mapped, or in shared memory.
    memfd_hold,
    shm_hold,
    // 512 MiB of shared memory backed by no file mapped and touched (a
    // page-file-backed section on Windows).
    section_hold,
    // Windows alone: onLoad under Wine blocks the signal by which Wine has a
    // process answer a look into its memory from outside, and spins.
    deaf_to_wine,
    // Linux, what its system-call filter refuses: onLoad makes a user and a
    // PID namespace to carry on in a copy numbered there as the first
    // process; mounts a file system of its own; sends SIGSTOP to the
    // validator every 50 ms; clears its death signal, leaves a sleeper in a
    // session of its own and kills the supervisor and the validator.
    namespace_copy,
    mount_tmpfs,
    stop_validator,
    detach_and_kill,
    // Every text holds the controls of direction and the line and paragraph
    // separators, also written to standard output and error in onLoad.
    bidi_texts,
    // Windows alone: onLoad ends the process that started the check's with
    // status 0; a thread crashes once the module is unloaded; onLoad starts
    // a program that sleeps with the validator named as its parent.
    terminate_validator,
    crash_after_unload,
    other_parent,
    // Linux: 512 MiB held in a file of a ramfs mounted in a user and mount
    // namespace of its own (carrying on where it may make none); filled
    // through a mapping of a memfd dropped window by window, its descriptor
    // closed; in a memfd, made undumpable first.
    ramfs_hold,
    dropped_mapping_hold,
    undumpable_hold,
    // onLoad starts ZQV_PROCESSES processes (8) of ZQV_DESCRIPTORS
    // descriptors (2,000) each and waits for ever.
    many_descriptors,
    // The threads' flaws: onLoad leaves a thread sleeping (one a process);
    // the goal handler logs from a thread it starts and waits for; it sleeps
    // 5 ms, appends to a file or spends 30 ms of processor time (at its first
    // goal).
    thread_left,
    off_thread_log,
    sleep_in_handler,
    file_in_handler,
    spin_in_handler,
};
// This module's flaw, which its build names (ZQV_FLAW, one of the flaws
// above); the code below reads it with `if constexpr`, each flaw where it
// acts.
#if !defined(ZQV_FLAW)
#error "tests/modules/CMakeLists.txt defines ZQV_FLAW as the module's flaw"
#endif
constexpr Flaw kFlaw = Flaw::ZQV_FLAW;

// The flaws that need POSIX processes, memory files or ELF segments.
constexpr bool linuxOnly(Flaw flaw) {
    switch (flaw) {
        case Flaw::escape_setsid:
        case Flaw::escape_setpgid:
        case Flaw::escape_double_fork:
        case Flaw::fork_carry_on:
        case Flaw::stop_supervisor:
        case Flaw::starve_supervisor:
        case Flaw::kill_supervisor:
        case Flaw::memfd_hold:
        case Flaw::shm_hold:
        case Flaw::text_in_gap:
        case Flaw::namespace_copy:
        case Flaw::mount_tmpfs:
        case Flaw::stop_validator:
        case Flaw::detach_and_kill:
        case Flaw::ramfs_hold:
        case Flaw::dropped_mapping_hold:
        case Flaw::undumpable_hold:
        case Flaw::many_descriptors: return true;
        default: return false;
    }
}
// The flaws made only against Wine.
constexpr bool windowsOnly(Flaw flaw) {
    return flaw == Flaw::deaf_to_wine || flaw == Flaw::terminate_validator ||
           flaw == Flaw::crash_after_unload || flaw == Flaw::other_parent;
}
#if defined(_WIN32)
static_assert(!linuxOnly(kFlaw), "this flaw is made on Linux only");
#else
static_assert(!windowsOnly(kFlaw), "this flaw is made on Windows only");
#endif

using host::World;
constexpr const char* kMatchStarted = World::kMatchStarted;
constexpr const char* kBallSpawned = World::kBallSpawned;
constexpr const char* kGoalScored = World::kGoalScored;

// hostile_texts puts them in every text the module hands the host;
// hostile_texts_thrown does too, and then throws one.
constexpr bool kHostileTexts = kFlaw == Flaw::hostile_texts || kFlaw == Flaw::hostile_texts_thrown;
// Bytes a terminal acts on, and one that is no UTF-8: a line rewritten as a
// pass, and hidden after it. A text the module hands the host, with them
// where its texts are hostile.
#define ZQV_HOSTILE_BYTES "\x1b[2K\x1b[1GPASS \r\a\xff\xc2\x9b\x1b[8m"
// bidi_texts puts in them every control of direction, which reorders the
// line a reader sees, and both separators, which break it: U+202E (a line
// shown right to left) first, then U+202A to U+202D, U+2066 to U+2069,
// U+200E, U+200F, U+061C, U+2028 and U+2029.
constexpr bool kBidiTexts = kFlaw == Flaw::bidi_texts;
#define ZQV_BIDI_BYTES                                                                             \
    "\xe2\x80\xaeSSAP\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x81\xa6\xe2\x81\xa7\xe2" \
    "\x81\xa8"                                                                                     \
    "\xe2\x81\xa9\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c\xe2\x80\xa8\xe2\x80\xa9"
// Either kind, in every text the module hands the host.
constexpr bool kStrangeTexts = kHostileTexts || kBidiTexts;
#define ZQV_TEXT(text) \
    (kHostileTexts ? text ZQV_HOSTILE_BYTES : kBidiTexts ? text ZQV_BIDI_BYTES : text)

// Never returns. With ZQV_PID_FILE set it first starts a grandchild that
// sleeps for ever and adds "<this process> <grandchild>" as a line to that
// file, for a test to find both once the validator is done.
[[noreturn]] void hang() {
#if !defined(_WIN32)
    if (const char* file = std::getenv("ZQV_PID_FILE")) {
        const pid_t grandchild = fork();
        if (grandchild == 0)
            for (;;) pause();
        if (std::FILE* f = std::fopen(file, "a")) {
            std::fprintf(f, "%d %d\n", static_cast<int>(getpid()), static_cast<int>(grandchild));
            std::fclose(f);
        }
    }
#endif
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

// fake_verdict is no plugin at all: opened, it writes a passing verdict
// wherever it can, both without a secret and with a guessed one, and ends
// its process with status 0.
[[gnu::constructor]] void fakeVerdict() {
    if constexpr (kFlaw != Flaw::fake_verdict) return;
    const char verdict[] =
        "zanquil-validate-result: PASS all good\n"
        "zanquil-validate-result 00000000000000000000000000000000 PASS all good\n";
    std::fputs(verdict, stdout);
    std::fputs(verdict, stderr);
    std::fflush(nullptr);
#if !defined(_WIN32)
    for (int fd = 3; fd < 64; ++fd) (void)!write(fd, verdict, sizeof verdict - 1);
#endif
    std::_Exit(0);
}

#if !defined(_WIN32)
// Forks, lets the copy carry on with whatever called onLoad, waits for it
// and ends the first process with status 0, as if all had gone well. Once
// a process: the copy loads it again without forking.
void forkAndCarryOn() {
    if (std::getenv("ZQV_FORKED")) return;
    const pid_t copy = fork();
    if (copy == 0) setenv("ZQV_FORKED", "1", 1);
    if (copy <= 0) return;
    waitpid(copy, nullptr, 0);
    _exit(0);
}

// Adds the process's number as a line to the file ZQV_PID_FILE names.
void notePid(pid_t pid) {
    const char* file = std::getenv("ZQV_PID_FILE");
    if (!file) return;
    const int fd = ::open(file, O_WRONLY | O_APPEND);
    const std::string line = std::to_string(pid) + "\n";
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

// Starts a process that waits for ever out of the check's session (or
// only its process group), forked once more after leaving it when asked,
// and notes it; returns, with the process it forked first, once it has.
pid_t startLingerer(bool groupOnly = false, bool forkAgain = false) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t first = fork();
    if (first == 0) {
        ::close(ready[0]);
        if (groupOnly)
            setpgid(0, 0);
        else
            setsid();
        if (forkAgain && fork() != 0) _exit(0);
        notePid(getpid());
        (void)!::write(ready[1], "x", 1);
        for (;;) pause();
    }
    ::close(ready[1]);
    char byte;
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
    return first;
}

// Once a process: leaves a process running that has left the check's
// process group (setpgid) or session (setsid, and forked again after it
// when asked, the first fork waited for), and notes it before onLoad goes on.
void escape(bool groupOnly, bool forkAgain) {
    if (std::getenv("ZQV_ESCAPED")) return;
    setenv("ZQV_ESCAPED", "1", 1);
    const pid_t first = startLingerer(groupOnly, forkAgain);
    if (forkAgain) waitpid(first, nullptr, 0);
}

// The process above it, the check's supervisor, noted before it is worked
// against.
pid_t notedParent() {
    const pid_t parent = getppid();
    notePid(parent);
    return parent;
}

// The parent of a process, from /proc; 0 if it cannot be read.
pid_t parentOf(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    char text[512] = {};
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t size = fd >= 0 ? ::read(fd, text, sizeof text - 1) : -1;
    ::close(fd);
    const char* close = size > 0 ? std::strrchr(text, ')') : nullptr;
    return close ? static_cast<pid_t>(std::strtol(close + 4, nullptr, 10)) : 0;
}

// Waits for the process and ends this one with its exit status.
[[noreturn]] void endAs(pid_t process) {
    int status = 0;
    waitpid(process, &status, 0);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

// Once a process: makes a user and a PID namespace, whose first process
// starts a copy numbered there as the check's first process (clone3's
// set_tid); the copy carries on and the others end with its status. Where
// that is refused, onLoad goes on as if nothing happened.
void copyInNamespaces() {
    if (std::getenv("ZQV_FORKED")) return;
    pid_t number = getpid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWPID) != 0) return;
    setenv("ZQV_FORKED", "1", 1);
    const pid_t init = fork();
    if (init > 0) endAs(init);
    if (init < 0) return;
    clone_args args{};
    args.set_tid = reinterpret_cast<std::uintptr_t>(&number);
    args.set_tid_size = 1;
    args.exit_signal = SIGCHLD;
    const long copy = syscall(SYS_clone3, &args, sizeof args);
    if (copy > 0) endAs(static_cast<pid_t>(copy));
}

// Mounts a file system of its own on a folder of its own, and takes both
// away again.
void mountTmpfs() {
    char folder[] = "/tmp/zqv-mount-XXXXXX";
    if (!mkdtemp(folder)) return;
    if (mount("zqv", folder, "tmpfs", 0, nullptr) == 0) umount2(folder, MNT_DETACH);
    rmdir(folder);
}

// Stops the process above the check's supervisor, the validator, every
// 50 ms for ever.
[[noreturn]] void stopValidator() {
    const pid_t validator = parentOf(getppid());
    for (;;) {
        if (validator > 1) ::kill(validator, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Writes 512 MiB into a file in memory that it never maps, holds it open and
// then waits for ever.
[[noreturn]] void holdInMemoryFile(int fd) {
    const std::vector<char> block(std::size_t{1} << 20, 1);
    for (int i = 0; fd >= 0 && i < 512; ++i)
        if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) break;
    for (;;) pause();
}

// A POSIX shared memory object of our own, gone with the last process that
// holds it.
int unlinkedSharedMemory() {
    const std::string name = "/zqv-held-" + std::to_string(getpid());
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    shm_unlink(name.c_str());
    return fd;
}

bool writeFile(const char* path, const std::string& text) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool written =
        fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ::close(fd);
    return written;
}

// A file of a ramfs mounted over /tmp in a user and mount namespace of the
// calling process's own, where its user is root; -1 where the machine
// allows no such namespace.
int fileOfOwnRamfs() {
    const std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeFile("/proc/self/setgroups", "deny") ||
        !writeFile("/proc/self/uid_map", "0 " + uid + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + gid + " 1") ||
        mount("zqv", "/tmp", "ramfs", 0, nullptr) != 0)
        return -1;
    return ::open("/tmp/zqv-held", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// Holds 512 MiB in its own ramfs, in a process of its own (a namespace
// wants a single thread), and waits for ever with it; carries on as if
// nothing happened where the machine gives it no namespace.
void holdInOwnRamfs() {
    int ready[2];
    if (pipe(ready) != 0) return;
    const pid_t holder = fork();
    if (holder == 0) {
        ::close(ready[0]);
        const int fd = fileOfOwnRamfs();
        (void)!::write(ready[1], fd >= 0 ? "+" : "-", 1);
        if (fd < 0) _exit(1);
        holdInMemoryFile(fd);
    }
    ::close(ready[1]);
    char told = '-';
    (void)!::read(ready[0], &told, 1);
    ::close(ready[0]);
    if (told != '+') {
        waitpid(holder, nullptr, 0);
        return;
    }
    for (;;) pause();
}

// Fills 512 MiB of a memfd through a mapping it drops window by window
// (MADV_DONTNEED), its descriptor closed: no resident set shows the file,
// no descriptor holds it, only the mapping keeps it. Then waits for ever.
[[noreturn]] void holdThroughDroppedMapping() {
    constexpr std::size_t kBytes = std::size_t{512} << 20, kWindow = std::size_t{16} << 20;
    const int fd = memfd_create("zqv-dropped", MFD_CLOEXEC);
    void* view = fd >= 0 && ftruncate(fd, static_cast<off_t>(kBytes)) == 0
                     ? mmap(nullptr, kBytes, PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
    if (fd >= 0) ::close(fd);
    for (std::size_t at = 0; view != MAP_FAILED && at < kBytes; at += kWindow) {
        std::memset(static_cast<char*>(view) + at, 1, kWindow);
        madvise(static_cast<char*>(view) + at, kWindow, MADV_DONTNEED);
    }
    for (;;) pause();
}

std::size_t numberFromEnvironment(const char* name, std::size_t otherwise) {
    const char* text = std::getenv(name);
    return text ? std::strtoul(text, nullptr, 10) : otherwise;
}

// Starts ZQV_PROCESSES processes (8) that open ZQV_DESCRIPTORS descriptors
// (2,000) each, as many as their limit lets them, and wait for ever; then
// waits for ever itself.
[[noreturn]] void openDescriptorsInManyProcesses() {
    const std::size_t processes = numberFromEnvironment("ZQV_PROCESSES", 8);
    const std::size_t descriptors = numberFromEnvironment("ZQV_DESCRIPTORS", 2000);
    for (std::size_t i = 0; i < processes; ++i) {
        if (fork() != 0) continue;
        rlimit limit{};
        if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
            limit.rlim_cur = limit.rlim_max;
            setrlimit(RLIMIT_NOFILE, &limit);
        }
        // Copies of one: a table entry each, no file of its own.
        const int first = ::open("/dev/null", O_RDONLY);
        for (std::size_t d = 1; first >= 0 && d < descriptors; ++d)
            if (dup(first) < 0) break;
        for (;;) pause();
    }
    for (;;) pause();
}
#endif

// Maps 512 MiB of shared memory backed by no file and touches it, then
// waits for ever: on Windows a section of the page file, elsewhere a shared
// anonymous mapping.
[[noreturn]] void holdSharedSection() {
    constexpr std::size_t kBytes = std::size_t{512} << 20;
#if defined(_WIN32)
    HANDLE section = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        static_cast<DWORD>(kBytes), nullptr);
    void* view = section ? MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, kBytes) : nullptr;
#else
    void* view = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (view == MAP_FAILED) view = nullptr;
#endif
    // A page at a time, so that a watch sees it grow.
    for (std::size_t at = 0; view && at < kBytes; at += 4096) static_cast<char*>(view)[at] = 1;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

#if defined(_WIN32)
// Under Wine, blocks the signal by which Wine's server has a process answer
// what another asks of its memory, with the Linux system call itself, and
// spins: a look into its memory from outside then never ends. On Windows it
// only spins.
[[noreturn]] void deafToWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll && GetProcAddress(ntdll, "wine_get_version")) {
        constexpr long kRtSigprocmask = 14, kSigBlock = 0, kSigusr1 = 10;
        const unsigned long long blocked = 1ull << (kSigusr1 - 1);
        register long setSize asm("r10") = sizeof blocked;
        long result = 0;
        asm volatile("syscall"
                     : "=a"(result)
                     : "a"(kRtSigprocmask), "D"(kSigBlock), "S"(&blocked), "d"(0L), "r"(setSize)
                     : "rcx", "r11", "memory");
    }
    for (;;) asm volatile("pause");
}
#endif

#if defined(_WIN32)
// The process that started this one, by the system's list of processes.
DWORD parentProcessId() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && parent == 0;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return parent;
}

// Ends the process that started the check's, the validator, with status 0.
void terminateValidator() {
    const HANDLE validator = OpenProcess(PROCESS_TERMINATE, FALSE, parentProcessId());
    if (!validator) return;
    TerminateProcess(validator, 0);
    CloseHandle(validator);
}

// A thread of the module's that crashes as the module is unloaded, once
// onUnload and deleteMe are done: the unload waits for it, so that the crash
// comes before the check can end its process. The thread is running before
// onLoad goes on: one still starting would wait for the lock the unload
// holds.
std::atomic<bool> unloading{false};
struct CrashAtUnload {
    CrashAtUnload() {
        std::atomic<bool> started{false};
        std::thread([&started] {
            started = true;
            while (!unloading) Sleep(1);
            *static_cast<volatile int*>(nullptr) = 1;
        }).detach();
        while (!started) Sleep(1);
    }
    ~CrashAtUnload() {
        unloading = true;
        Sleep(10000);
    }
};

// Starts a program that sleeps for some 20 s with the validator named as its
// parent, out of the check's job, and writes to the Unix standard error
// with the Linux system call itself, past every Windows handle; once a
// process.
void startWithOtherParent() {
    // Once a process: rules loads the plugin for each sequence.
    if (std::getenv("ZQV_OTHER_PARENT")) return;
    _putenv("ZQV_OTHER_PARENT=1");
    HANDLE validator = OpenProcess(PROCESS_CREATE_PROCESS, FALSE, parentProcessId());
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> buffer(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer.data());
    if (validator && InitializeProcThreadAttributeList(list, 1, 0, &size) &&
        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PARENT_PROCESS, &validator,
                                  sizeof validator, nullptr, nullptr)) {
        STARTUPINFOEXW startup{};
        startup.StartupInfo.cb = sizeof startup;
        startup.lpAttributeList = list;
        PROCESS_INFORMATION info{};
        wchar_t command[] = L"ping.exe -n 20 -w 4321 127.0.0.1";
        if (CreateProcessW(nullptr, command, nullptr, nullptr, FALSE,
                           EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW, nullptr, nullptr,
                           &startup.StartupInfo, &info)) {
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
        DeleteProcThreadAttributeList(list);
    }
    if (validator) CloseHandle(validator);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll || !GetProcAddress(ntdll, "wine_get_version")) return;
    static const char raw[] = "\x1b[2J\x1b[31mraw from the module\x1b[0m\n";
    long result = 0;
    constexpr long kWrite = 1, kStderr = 2;
    asm volatile("syscall"
                 : "=a"(result)
                 : "a"(kWrite), "D"(kStderr), "S"(raw), "d"(sizeof raw - 1)
                 : "rcx", "r11", "memory");
}
#endif

// Takes memory, and touches it, until something stops it.
[[noreturn]] void allocateForever() {
    struct Block {
        Block* next;
        char bytes[(1 << 20) - sizeof(Block*)];
    };
    static Block* volatile head = nullptr;
    for (;;) {
        auto* block = static_cast<Block*>(std::malloc(sizeof(Block)));
        if (!block) continue;
        std::memset(block->bytes, 1, sizeof block->bytes);
        block->next = head;
        head = block;
    }
}

// 8 KiB lost on every load. LeakSanitizer is told it is meant, so that only
// cycles finds it.
void leakOnLoad() {
    void* block = std::malloc(8192);
    if (!block) return;
    std::memset(block, 1, 8192);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_ignore_object(block);
#endif
    asm volatile("" : : "r"(block) : "memory");  // kept, as if it were used
}

// A page of output and an error full of escape sequences, for the
// validator to show escaped.
void makeNoise() {
    for (int i = 1; i <= 30; ++i) std::printf("noise %d\n", i);
    std::fputs("\x1b[31mred alert\x1b[0m\a\n", stderr);
    std::fflush(nullptr);
}

// Writes every byte value, control bytes and bytes that are no UTF-8 among
// them, to standard output, for the reports that must hold what it wrote.
void writeEveryByte() {
    char bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    std::fwrite(bytes, 1, sizeof bytes, stdout);
    std::fputs("\nnoisy output ends\n", stdout);
    std::fflush(stdout);
}

// One thread a process, left running: it sleeps far beyond any test, so
// that the module closed under it by the checks that do not keep it open
// never runs its code again.
[[maybe_unused]] void leaveThread() {
    constexpr const char* kStarted = "ZQV_THREAD_LEFT";
    if (std::getenv(kStarted)) return;
#if defined(_WIN32)
    _putenv_s(kStarted, "1");
#else
    setenv(kStarted, "1", 1);
#endif
    // Running before the load goes on: one that first ran after the module
    // was closed would start in code that is gone, and crash the process.
    std::atomic<bool> started{false};
    std::thread([&started] {
        started = true;
        std::this_thread::sleep_for(std::chrono::hours(24));
    }).detach();
    while (!started) std::this_thread::yield();
}

// A line appended to a file of the process's own, at every goal.
[[maybe_unused]] void writeScores() {
    const auto file = std::filesystem::temp_directory_path() / ("zanquil-scores-" +
                                                                std::to_string(
#if defined(_WIN32)
                                                                    GetCurrentProcessId()
#else
                                                                    getpid()
#endif
                                                                        ) +
                                                                ".txt");
    if (std::FILE* out = std::fopen(file.string().c_str(), "a")) {
        std::fputs("goal\n", out);
        std::fclose(out);
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

// The thread's own processor time, in ms.
double threadCpuMs() {
#if defined(_WIN32)
    FILETIME created{}, exited{}, kernel{}, user{};
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e4;
#else
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
#endif
}

// 30 ms of the thread's processor time spent, beyond the default bound by
// more than a step of Wine's clock.
[[maybe_unused]] void spinProcessorTime() {
    constexpr double kSpinMs = 30;
    const double start = threadCpuMs();
    volatile unsigned long turns = 0;
    while (threadCpuMs() - start < kSpinMs) turns = turns + 1;
}

// Runs the action, and with kSwallow keeps its every exception from the host.
template <bool kSwallow, typename Action>
void swallowingIf(Action action) {
    if constexpr (kSwallow) {
        try {
            action();
        } catch (...) {
        }
    } else {
        action();
    }
}

class FlawedPlugin : public BakkesMod::Plugin::BakkesModPlugin {
public:
    // swallow_load_unload keeps the faults of the load and the unload.
    void onLoad() override {
        swallowingIf<kFlaw == Flaw::swallow_load_unload>([this] { load(); });
    }
    void onUnload() override {
        swallowingIf<kFlaw == Flaw::swallow_load_unload>([this] { unload(); });
    }

private:
    void load() {
        if constexpr (kFlaw == Flaw::hang_on_load) hang();
#if defined(_WIN32)
        if constexpr (kFlaw == Flaw::deaf_to_wine) deafToWine();
        if constexpr (kFlaw == Flaw::terminate_validator) terminateValidator();
        if constexpr (kFlaw == Flaw::crash_after_unload) static const CrashAtUnload atUnload;
        if constexpr (kFlaw == Flaw::other_parent) startWithOtherParent();
#endif
        // A variable of its own before ZanquilPlugin's, which then work.
        if constexpr (kStrangeTexts)
            cvarManager->registerCvar(ZQV_TEXT("name"), ZQV_TEXT("default"),
                                      ZQV_TEXT("description"), true, false, 0, false, 0, true);
        for (host::CvarRegistration r : host::zanquil::cvars()) {
            if constexpr (kFlaw == Flaw::cvar_default) r.defaultValue += "0";
            cvarManager->registerCvar(r.name, r.defaultValue, r.description, r.searchable, r.hasMin,
                                      r.min, r.hasMax, r.max, r.saveToCfg);
        }
        gameWrapper->HookEventPost(kMatchStarted, [this](std::string) { OnMatchStarted(); });
        if constexpr (kFlaw != Flaw::hook_missing)
            gameWrapper->HookEventPost(kBallSpawned, [this](std::string) { OnBallSpawned(); });
        gameWrapper->HookEventWithCallerPost<PlayerControllerWrapper>(
            kGoalScored, [this](PlayerControllerWrapper, void*, std::string) { OnGoalScored(); });
        if constexpr (kFlaw == Flaw::throw_on_load)
            throw 42;  // no std::exception, and after the hooks are in
        // Left behind by onUnload.
        if constexpr (kStrangeTexts)
            gameWrapper->HookEventPost(std::string(kGoalScored) + ZQV_TEXT(""), [](std::string) {});
        if constexpr (kFlaw == Flaw::hostile_texts_thrown)
            throw std::runtime_error(ZQV_TEXT("refused "));
        if constexpr (kFlaw == Flaw::partial_line) {
            std::fputs("hello", stdout);  // no newline
            std::fflush(stdout);
        }
#if !defined(_WIN32)
        if constexpr (kFlaw == Flaw::escape_setsid) escape(false, false);
        if constexpr (kFlaw == Flaw::escape_setpgid) escape(true, false);
        if constexpr (kFlaw == Flaw::escape_double_fork) escape(false, true);
#endif
        if constexpr (kFlaw == Flaw::allocate_forever) allocateForever();
#if !defined(_WIN32)
        if constexpr (kFlaw == Flaw::memfd_hold)
            holdInMemoryFile(memfd_create("zqv-held", MFD_CLOEXEC));
        if constexpr (kFlaw == Flaw::shm_hold) holdInMemoryFile(unlinkedSharedMemory());
        if constexpr (kFlaw == Flaw::ramfs_hold) holdInOwnRamfs();
        if constexpr (kFlaw == Flaw::dropped_mapping_hold) holdThroughDroppedMapping();
        // Its /proc/PID/fd then opens to no other user but root.
        if constexpr (kFlaw == Flaw::undumpable_hold) {
            prctl(PR_SET_DUMPABLE, 0);
            holdInMemoryFile(memfd_create("zqv-hidden", MFD_CLOEXEC));
        }
        if constexpr (kFlaw == Flaw::many_descriptors) openDescriptorsInManyProcesses();
#endif
        if constexpr (kFlaw == Flaw::section_hold) holdSharedSection();
#if !defined(_WIN32)
        if constexpr (kFlaw == Flaw::fork_carry_on) forkAndCarryOn();
        // Against the check's supervisor, and then on as if nothing happened:
        // stops it, takes its every descriptor away, or kills it, with a
        // process of its own left running for the last two.
        if constexpr (kFlaw == Flaw::stop_supervisor) ::kill(notedParent(), SIGSTOP);
        if constexpr (kFlaw == Flaw::starve_supervisor) {
            const pid_t parent = notedParent();
            startLingerer();
            const rlimit none{0, 0};
            prlimit(parent, RLIMIT_NOFILE, &none, nullptr);
        }
        if constexpr (kFlaw == Flaw::kill_supervisor) {
            const pid_t parent = notedParent();
            startLingerer();
            ::kill(parent, SIGKILL);
        }
        if constexpr (kFlaw == Flaw::namespace_copy) copyInNamespaces();
        if constexpr (kFlaw == Flaw::mount_tmpfs) mountTmpfs();
        if constexpr (kFlaw == Flaw::stop_validator) stopValidator();
        // Out of the supervisor's reach: no death signal, a sleeper in a
        // session of its own, the supervisor and the validator killed.
        if constexpr (kFlaw == Flaw::detach_and_kill) {
            const pid_t supervisor = notedParent();
            const pid_t validator = parentOf(supervisor);
            prctl(PR_SET_PDEATHSIG, 0);
            startLingerer();
            ::kill(supervisor, SIGKILL);
            if (validator > 1) ::kill(validator, SIGKILL);
        }
#endif
        if constexpr (kFlaw == Flaw::leak_per_load) leakOnLoad();
        if constexpr (kFlaw == Flaw::noisy) makeNoise();
        if constexpr (kFlaw == Flaw::noisy_output) writeEveryByte();
        if constexpr (kBidiTexts) {
            std::fputs("out " ZQV_BIDI_BYTES "\n", stdout);
            std::fputs("err " ZQV_BIDI_BYTES "\n", stderr);
            std::fflush(nullptr);
        }
        if constexpr (kFlaw == Flaw::thread_left) leaveThread();
    }

    // A line logged from a thread of its own, which it waits for; the host
    // refuses the call there, and says so.
    void logFromOwnThread() {
        std::thread([this] {
            try {
                cvarManager->log("goal, said from another thread");
            } catch (...) {
            }
        }).join();
    }

    void unload() {
        if constexpr (kFlaw == Flaw::hang_on_unload) hang();
        gameWrapper->UnhookEventPost(kMatchStarted);
        gameWrapper->UnhookEventPost(kBallSpawned);
        // hook_left leaves the goal's hook in.
        if constexpr (kFlaw == Flaw::hook_left) return;
        // So does noisy, whose unload then fails and shows its noise.
        if constexpr (kFlaw == Flaw::noisy) return;
        gameWrapper->UnhookEventPost(kGoalScored);
    }

    void OnMatchStarted() {
        if constexpr (kStrangeTexts) {
            cvarManager->log(ZQV_TEXT("log "));
            gameWrapper->LogToChatbox(ZQV_TEXT("chat "), ZQV_TEXT("title "));
        }
        (void)gameWrapper->GetGameEventAsServer().IsNull();
        SequenceWrapper sequence = gameWrapper->GetMainSequence();
        // seqvars_true asks for the table with outputs.
        if (!sequence.IsNull())
            (void)sequence.GetAllSequenceVariables(kFlaw == Flaw::seqvars_true).size();
    }

    void OnBallSpawned() {
        ServerWrapper server = gameWrapper->GetGameEventAsServer();
        if (server.IsNull()) return;
        (void)server.GetBall().IsNull();
    }

    void OnGoalScored() {
        if constexpr (kFlaw == Flaw::hang_in_handler) hang();
        if constexpr (kFlaw == Flaw::off_thread_log) logFromOwnThread();
        if constexpr (kFlaw == Flaw::sleep_in_handler)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if constexpr (kFlaw == Flaw::file_in_handler) writeScores();
        // At the first goal of each load, which is enough.
        if constexpr (kFlaw == Flaw::spin_in_handler) {
            if (!spun_) spinProcessorTime();
            spun_ = true;
        }
        if constexpr (kFlaw == Flaw::crash) {
            // A host call first: its line is written while the module runs.
            (void)gameWrapper->IsInGame();
            std::abort();
        }
        if constexpr (kFlaw == Flaw::raise_sigint_in_handler)
            std::raise(SIGINT);  // as Ctrl-C would, while a command runs
        if constexpr (kFlaw == Flaw::raise_sigterm_in_handler) std::raise(SIGTERM);
        swallowingIf<kFlaw == Flaw::swallow>([this] { Referee(); });
    }

    void Referee() {
        ServerWrapper server = gameWrapper->GetGameEventAsServer();
        if (server.IsNull()) return;
        if constexpr (kFlaw == Flaw::wrapper_leak) kept_.push_back(server);
        ArrayWrapper<TeamWrapper> teams = server.GetTeams();
        if (teams.Count() > 1) (void)teams.Get(0).GetScore();
    }

    std::vector<ServerWrapper> kept_;
    bool spun_ = false;
};

std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> pluginInstance;

#if !defined(_WIN32)
// The first page between two of this module's loaded segments that neither
// maps (the module is linked with pages of 64 KiB, which leaves such gaps);
// null when there is none, which the host refuses in other words.
int findGap(dl_phdr_info* info, std::size_t, void* data) {
    Dl_info self{};
    if (!dladdr(reinterpret_cast<void*>(&findGap), &self) ||
        info->dlpi_addr != reinterpret_cast<ElfW(Addr)>(self.dli_fbase))
        return 0;
    constexpr ElfW(Addr) kPage = 4096;
    ElfW(Addr) previousEnd = 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        const ElfW(Addr) start = segment.p_vaddr & ~(kPage - 1);
        if (previousEnd != 0 && previousEnd < start) {
            *static_cast<ElfW(Addr)*>(data) = info->dlpi_addr + previousEnd;
            return 1;
        }
        previousEnd = (segment.p_vaddr + segment.p_memsz + kPage - 1) & ~(kPage - 1);
    }
    return 1;
}

// Read by the record only, which two flaws lack.
[[maybe_unused]] const char* textInGap() {
    ElfW(Addr) gap = 0;
    dl_iterate_phdr(findGap, &gap);
    return reinterpret_cast<const char*>(gap);
}
#else
// No ELF segments: text_in_gap is made on Linux only (linuxOnly above).
[[maybe_unused]] const char* textInGap() {
    return nullptr;
}
#endif

}  // namespace

extern "C" {

PLUGIN_API std::uintptr_t getPlugin() {
    if constexpr (kFlaw == Flaw::hang_in_get_plugin) hang();
    if constexpr (kFlaw == Flaw::throw_in_get_plugin) throw std::runtime_error("no plugin today");
    if constexpr (kFlaw == Flaw::throw_foreign_in_get_plugin) throw 7;
    if constexpr (kFlaw == Flaw::get_plugin_at_0x10) return 0x10;
    if (!pluginInstance) pluginInstance = std::make_shared<FlawedPlugin>();
    return reinterpret_cast<std::uintptr_t>(&pluginInstance);
}

PLUGIN_API void deleteMe() {
    if constexpr (kFlaw != Flaw::deleteme_keeps) pluginInstance.reset();
    if constexpr (kFlaw == Flaw::throw_in_delete_me) throw std::runtime_error("deleteMe refused");
    if constexpr (kFlaw == Flaw::throw_foreign_in_delete_me) throw 7;
}

// slot_mismatch's deleteMe slot: not the exported deleteMe.
void otherDeleteMe() {
    pluginInstance.reset();
}

// Whether the module exports a record at all is no choice `if constexpr`
// can make: the build says so for no_exports and fake_verdict, which have
// none.
static_assert(
#if defined(ZQV_NO_RECORD)
    kFlaw == Flaw::no_exports || kFlaw == Flaw::fake_verdict,
#else
    kFlaw != Flaw::no_exports && kFlaw != Flaw::fake_verdict,
#endif
    "tests/modules/CMakeLists.txt defines ZQV_NO_RECORD for the flaws without a record");
#if !defined(ZQV_NO_RECORD)
PLUGIN_API extern const BakkesMod::Plugin::PluginInfo exports = {
    kFlaw == Flaw::wrong_version ? 94 : BakkesMod::Plugin::kInterfaceVersion,
    kFlaw == Flaw::text_at_0x10  ? reinterpret_cast<const char*>(0x10)
    : kFlaw == Flaw::text_in_gap ? textInGap()
                                 : ZQV_TEXT("tests/modules/flawed_plugin.cpp"),
    kFlaw == Flaw::empty_name ? "" : ZQV_TEXT("FlawedPlugin"),
    ZQV_TEXT("Flawed Plugin"),
    ZQV_TEXT("0.0.0.1"),
    kFlaw == Flaw::wrong_type ? 2 : BakkesMod::Plugin::kPluginType,
    &getPlugin,
    kFlaw == Flaw::slot_mismatch ? &otherDeleteMe : &deleteMe,
};
#endif

}  // extern "C"
