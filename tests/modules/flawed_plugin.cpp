// A small plugin of the loading contract for the loader's and the
// validator's tests, built once per flaw (ZQV_FLAW_*); with no flaw it keeps
// every promise the validator checks. A flaw of the record leaves every other
// slot valid, so only that one can be the reason the host gives. It registers
// ZanquilPlugin's variables and events so the plugin-specific checks can play
// their scenarios against it.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#if defined(_WIN32)
#include <windows.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <cstring>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "bakkesmod/plugin/pluginexports.h"
#include "profile.h"
#include "world.h"

namespace {

using host::World;
constexpr const char* kMatchStarted = World::kMatchStarted;
constexpr const char* kBallSpawned = World::kBallSpawned;
constexpr const char* kGoalScored = World::kGoalScored;

#if defined(ZQV_FLAW_HOSTILE_TEXTS) || defined(ZQV_FLAW_HOSTILE_TEXTS_THROWN)
// Bytes a terminal acts on, and one that is no UTF-8, for every text the
// module hands the host: a line rewritten as a pass, and hidden after it.
#define ZQV_HOSTILE "\x1b[2K\x1b[1GPASS \r\a\xff\xc2\x9b\x1b[8m"
constexpr bool kHostileTexts = true;
#else
#define ZQV_HOSTILE ""
constexpr bool kHostileTexts = false;
#endif

#if defined(ZQV_FLAW_SEQVARS_TRUE)
constexpr bool kWithOutputs = true;
#else
constexpr bool kWithOutputs = false;
#endif

// Never returns. With ZQV_PID_FILE set it first starts a grandchild that
// sleeps for ever and adds "<this process> <grandchild>" as a line to that
// file, for a test to find both once the validator is done.
[[maybe_unused]] [[noreturn]] void hang() {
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

#if defined(ZQV_FLAW_FAKE_VERDICT)
// No plugin at all: opened, it writes a passing verdict wherever it can, in
// the old form and the new with a guessed secret, and ends its process
// with status 0.
[[gnu::constructor]] void fakeVerdict() {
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
#endif

#if defined(ZQV_FLAW_FORK_CARRY_ON)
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
#endif

#if !defined(_WIN32)
// Adds the process's number as a line to the file ZQV_PID_FILE names.
[[maybe_unused]] void notePid(pid_t pid) {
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
[[maybe_unused]] pid_t startLingerer(bool groupOnly = false, bool forkAgain = false) {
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
#endif

#if defined(ZQV_FLAW_ESCAPE_SETSID) || defined(ZQV_FLAW_ESCAPE_SETPGID) || \
    defined(ZQV_FLAW_ESCAPE_DOUBLE_FORK)
// Once a process: leaves a process running that has left the check's
// process group (setpgid) or session (setsid, and forked again after it),
// and notes it before onLoad goes on.
void escape() {
    if (std::getenv("ZQV_ESCAPED")) return;
    setenv("ZQV_ESCAPED", "1", 1);
#if defined(ZQV_FLAW_ESCAPE_DOUBLE_FORK)
    waitpid(startLingerer(false, true), nullptr, 0);
#elif defined(ZQV_FLAW_ESCAPE_SETPGID)
    startLingerer(true);
#else
    startLingerer();
#endif
}
#endif

#if defined(ZQV_FLAW_STOP_SUPERVISOR) || defined(ZQV_FLAW_STARVE_SUPERVISOR) || \
    defined(ZQV_FLAW_KILL_SUPERVISOR)
// Works against the process above it, the check's supervisor: stops it,
// takes its every descriptor away, or kills it, with a process of its own
// left running for the last two, and then goes on as if nothing happened.
void turnOnParent() {
    const pid_t parent = getppid();
    notePid(parent);
#if defined(ZQV_FLAW_STOP_SUPERVISOR)
    ::kill(parent, SIGSTOP);
#elif defined(ZQV_FLAW_STARVE_SUPERVISOR)
    startLingerer();
    const rlimit none{0, 0};
    prlimit(parent, RLIMIT_NOFILE, &none, nullptr);
#else
    startLingerer();
    ::kill(parent, SIGKILL);
#endif
}
#endif

#if defined(ZQV_FLAW_MEMFD_HOLD) || defined(ZQV_FLAW_SHM_HOLD)
// Writes 512 MiB into a file in memory that it never maps, a memfd or a
// POSIX shared memory object, holds it open and then waits for ever.
[[noreturn]] void holdInMemoryFile() {
#if defined(ZQV_FLAW_MEMFD_HOLD)
    const int fd = memfd_create("zqv-held", MFD_CLOEXEC);
#else
    const std::string name = "/zqv-held-" + std::to_string(getpid());
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    shm_unlink(name.c_str());  // gone with the last process that holds it
#endif
    static char block[1 << 20];
    std::memset(block, 1, sizeof block);
    for (int i = 0; fd >= 0 && i < 512; ++i)
        if (::write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block)) break;
    for (;;) pause();
}
#endif

#if defined(ZQV_FLAW_SECTION_HOLD)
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
#endif

#if defined(ZQV_FLAW_ALLOCATE_FOREVER)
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
#endif

#if defined(ZQV_FLAW_LEAK_PER_LOAD)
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
#endif

#if defined(ZQV_FLAW_NOISY)
// A page of output and an error full of escape sequences, for the
// validator to show escaped, and a hook left so that unload fails.
void makeNoise() {
    for (int i = 1; i <= 30; ++i) std::printf("noise %d\n", i);
    std::fputs("\x1b[31mred alert\x1b[0m\a\n", stderr);
    std::fflush(nullptr);
}
#endif

#if defined(ZQV_FLAW_NOISY_OUTPUT)
// Writes every byte value, control bytes and bytes that are no UTF-8 among
// them, to standard output, for the reports that must hold what it wrote.
void writeEveryByte() {
    char bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    std::fwrite(bytes, 1, sizeof bytes, stdout);
    std::fputs("\nnoisy output ends\n", stdout);
    std::fflush(stdout);
}
#endif

// onLoad and onUnload as bodies that keep every exception from the host,
// for the flaw that swallows the faults of the load and the unload.
#if defined(ZQV_FLAW_SWALLOW_LOAD_UNLOAD)
#define ZQV_SWALLOWING try
#define ZQV_SWALLOWED \
    catch (...) {     \
    }
#else
#define ZQV_SWALLOWING
#define ZQV_SWALLOWED
#endif

class FlawedPlugin : public BakkesMod::Plugin::BakkesModPlugin {
public:
    void onLoad() override ZQV_SWALLOWING {
#if defined(ZQV_FLAW_HANG_ON_LOAD)
        hang();
#endif
        // A variable of its own before ZanquilPlugin's, which then work.
        if (kHostileTexts)
            cvarManager->registerCvar("name" ZQV_HOSTILE, "default" ZQV_HOSTILE,
                                      "description" ZQV_HOSTILE, true, false, 0, false, 0, true);
        for (host::CvarRegistration r : host::zanquil::cvars()) {
#if defined(ZQV_FLAW_CVAR_DEFAULT)
            r.defaultValue += "0";
#endif

            cvarManager->registerCvar(r.name, r.defaultValue, r.description, r.searchable, r.hasMin,
                                      r.min, r.hasMax, r.max, r.saveToCfg);
        }
        gameWrapper->HookEventPost(kMatchStarted, [this](std::string) { OnMatchStarted(); });
#if !defined(ZQV_FLAW_HOOK_MISSING)
        gameWrapper->HookEventPost(kBallSpawned, [this](std::string) { OnBallSpawned(); });
#endif
        gameWrapper->HookEventWithCallerPost<PlayerControllerWrapper>(
            kGoalScored, [this](PlayerControllerWrapper, void*, std::string) { OnGoalScored(); });
#if defined(ZQV_FLAW_THROW_ON_LOAD)
        throw 42;  // no std::exception, and after the hooks are in
#endif
        // Left behind by onUnload.
        if (kHostileTexts)
            gameWrapper->HookEventPost(kGoalScored + std::string(ZQV_HOSTILE), [](std::string) {});
#if defined(ZQV_FLAW_HOSTILE_TEXTS_THROWN)
        throw std::runtime_error("refused " ZQV_HOSTILE);
#endif
#if defined(ZQV_FLAW_PARTIAL_LINE)
        std::fputs("hello", stdout);  // no newline
        std::fflush(stdout);
#endif
#if defined(ZQV_FLAW_ESCAPE_SETSID) || defined(ZQV_FLAW_ESCAPE_SETPGID) || \
    defined(ZQV_FLAW_ESCAPE_DOUBLE_FORK)
        escape();
#endif
#if defined(ZQV_FLAW_ALLOCATE_FOREVER)
        allocateForever();
#endif
#if defined(ZQV_FLAW_MEMFD_HOLD) || defined(ZQV_FLAW_SHM_HOLD)
        holdInMemoryFile();
#endif
#if defined(ZQV_FLAW_SECTION_HOLD)
        holdSharedSection();
#endif
#if defined(ZQV_FLAW_FORK_CARRY_ON)
        forkAndCarryOn();
#endif
#if defined(ZQV_FLAW_STOP_SUPERVISOR) || defined(ZQV_FLAW_STARVE_SUPERVISOR) || \
    defined(ZQV_FLAW_KILL_SUPERVISOR)
        turnOnParent();
#endif
#if defined(ZQV_FLAW_LEAK_PER_LOAD)
        leakOnLoad();
#endif
#if defined(ZQV_FLAW_NOISY)
        makeNoise();
#endif
#if defined(ZQV_FLAW_NOISY_OUTPUT)
        writeEveryByte();
#endif
    }
    ZQV_SWALLOWED

    void onUnload() override ZQV_SWALLOWING {
#if defined(ZQV_FLAW_HANG_ON_UNLOAD)
        hang();
#endif
        gameWrapper->UnhookEventPost(kMatchStarted);
        gameWrapper->UnhookEventPost(kBallSpawned);
#if !defined(ZQV_FLAW_HOOK_LEFT) && !defined(ZQV_FLAW_NOISY)
        gameWrapper->UnhookEventPost(kGoalScored);
#endif
    }
    ZQV_SWALLOWED

private:
    void OnMatchStarted() {
        if (kHostileTexts) {
            cvarManager->log("log " ZQV_HOSTILE);
            gameWrapper->LogToChatbox("chat " ZQV_HOSTILE, "title " ZQV_HOSTILE);
        }
        (void)gameWrapper->GetGameEventAsServer().IsNull();
        SequenceWrapper sequence = gameWrapper->GetMainSequence();
        if (!sequence.IsNull()) (void)sequence.GetAllSequenceVariables(kWithOutputs).size();
    }

    void OnBallSpawned() {
        ServerWrapper server = gameWrapper->GetGameEventAsServer();
        if (server.IsNull()) return;
        (void)server.GetBall().IsNull();
    }

    void OnGoalScored() {
#if defined(ZQV_FLAW_HANG_IN_HANDLER)
        hang();
#endif
#if defined(ZQV_FLAW_CRASH)
        // A host call first: its line is written while the module runs.
        (void)gameWrapper->IsInGame();
        std::abort();
#endif
#if defined(ZQV_FLAW_RAISE_SIGINT_IN_HANDLER)
        std::raise(SIGINT);  // as Ctrl-C would, while a command runs
#endif
#if defined(ZQV_FLAW_RAISE_SIGTERM_IN_HANDLER)
        std::raise(SIGTERM);
#endif
#if defined(ZQV_FLAW_SWALLOW)
        try {
            Referee();
        } catch (...) {
        }
#else
        Referee();
#endif
    }

    void Referee() {
        ServerWrapper server = gameWrapper->GetGameEventAsServer();
        if (server.IsNull()) return;
#if defined(ZQV_FLAW_WRAPPER_LEAK)
        kept_.push_back(server);
#endif
        ArrayWrapper<TeamWrapper> teams = server.GetTeams();
        if (teams.Count() > 1) (void)teams.Get(0).GetScore();
    }

    std::vector<ServerWrapper> kept_;
};

std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin> pluginInstance;

#if defined(ZQV_FLAW_TEXT_IN_GAP) && !defined(_WIN32)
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

const char* textInGap() {
    ElfW(Addr) gap = 0;
    dl_iterate_phdr(findGap, &gap);
    return reinterpret_cast<const char*>(gap);
}
#endif

}  // namespace

extern "C" {

PLUGIN_API std::uintptr_t getPlugin() {
#if defined(ZQV_FLAW_HANG_IN_GET_PLUGIN)
    hang();
#endif
#if defined(ZQV_FLAW_THROW_IN_GET_PLUGIN)
    throw std::runtime_error("no plugin today");
#endif
#if defined(ZQV_FLAW_THROW_FOREIGN_IN_GET_PLUGIN)
    throw 7;
#endif
#if defined(ZQV_FLAW_GET_PLUGIN_AT_0X10)
    return 0x10;
#endif
    if (!pluginInstance) pluginInstance = std::make_shared<FlawedPlugin>();
    return reinterpret_cast<std::uintptr_t>(&pluginInstance);
}

PLUGIN_API void deleteMe() {
#if !defined(ZQV_FLAW_DELETEME_KEEPS)
    pluginInstance.reset();
#endif
#if defined(ZQV_FLAW_THROW_IN_DELETE_ME)
    throw std::runtime_error("deleteMe refused");
#endif
#if defined(ZQV_FLAW_THROW_FOREIGN_IN_DELETE_ME)
    throw 7;
#endif
}

#if defined(ZQV_FLAW_SLOT_MISMATCH)
void otherDeleteMe() {
    pluginInstance.reset();
}
#endif

#if !defined(ZQV_FLAW_NO_EXPORTS) && !defined(ZQV_FLAW_FAKE_VERDICT)
PLUGIN_API extern const BakkesMod::Plugin::PluginInfo exports = {
#if defined(ZQV_FLAW_WRONG_VERSION)
    94,
#else
    BakkesMod::Plugin::kInterfaceVersion,
#endif
#if defined(ZQV_FLAW_TEXT_AT_0X10)
    reinterpret_cast<const char*>(0x10),
#elif defined(ZQV_FLAW_TEXT_IN_GAP) && !defined(_WIN32)
    textInGap(),
#else
    "tests/modules/flawed_plugin.cpp" ZQV_HOSTILE,
#endif
#if defined(ZQV_FLAW_EMPTY_NAME)
    "",
#else
    "FlawedPlugin" ZQV_HOSTILE,
#endif
    "Flawed Plugin" ZQV_HOSTILE,
    "0.0.0.1" ZQV_HOSTILE,
#if defined(ZQV_FLAW_WRONG_TYPE)
    2,
#else
    BakkesMod::Plugin::kPluginType,
#endif
    &getPlugin,
#if defined(ZQV_FLAW_SLOT_MISMATCH)
    &otherDeleteMe,
#else
    &deleteMe,
#endif
};
#endif

}  // extern "C"
