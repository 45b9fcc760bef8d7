// The system-call filter on Linux, with libseccomp. A refused call traps:
// the handler here writes its record to the channel and makes the call
// fail with EPERM. The module may rewrite this handler or take the channel
// away, and so keep a refusal from being named; never from being refused,
// which the kernel does.
#include "io/unique_fd.h"
#include "validate/isolation/syscall_filter.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/sched.h>
#include <linux/seccomp.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace host::validate {

namespace {

// How a record shows a call's arguments.
enum class Shown {
    name,       // the name alone
    flags,      // its first argument's namespace flags
    signalled,  // `targets` numbers, then the signal
    option,     // prctl's option and its value
};

struct Refused {
    const char* name;
    Shown shown = Shown::name;
    int targets = 0;
    int signalArg = 0;  // which argument holds the signal, for Shown::signalled
};

// Every call the filter refuses by name; each one's number is resolved
// into kNumbers before the filter goes in.
constexpr std::array kRefused = {
    Refused{"unshare", Shown::flags},
    Refused{"clone", Shown::flags},
    Refused{"kill", Shown::signalled, 1, 1},
    Refused{"tkill", Shown::signalled, 1, 1},
    Refused{"tgkill", Shown::signalled, 2, 2},
    Refused{"rt_sigqueueinfo", Shown::signalled, 1, 1},
    Refused{"rt_tgsigqueueinfo", Shown::signalled, 2, 2},
    Refused{"pidfd_send_signal", Shown::signalled, 1, 1},
    Refused{"pidfd_open", Shown::signalled, 1, -1},
    Refused{"prctl", Shown::option},
    Refused{"setns"},
    Refused{"mount"},
    Refused{"umount2"},
    Refused{"pivot_root"},
    Refused{"fsopen"},
    Refused{"fsconfig"},
    Refused{"fsmount"},
    Refused{"fspick"},
    Refused{"open_tree"},
    Refused{"move_mount"},
    Refused{"mount_setattr"},
    Refused{"ptrace"},
    Refused{"process_vm_readv"},
    Refused{"process_vm_writev"},
    Refused{"personality"},
    Refused{"bpf"},
    Refused{"perf_event_open"},
    Refused{"keyctl"},
    Refused{"add_key"},
    Refused{"request_key"},
    Refused{"userfaultfd"},
    Refused{"kexec_load"},
    Refused{"kexec_file_load"},
    Refused{"init_module"},
    Refused{"finit_module"},
    Refused{"delete_module"},
    Refused{"open_by_handle_at"},
    Refused{"reboot"},
    Refused{"swapon"},
    Refused{"swapoff"},
    Refused{"iopl"},
    Refused{"ioperm"},
    Refused{"acct"},
};
// The calls refused whole, from this one on in kRefused.
constexpr std::size_t kFirstWhole = 10;

struct Named {
    unsigned long bit;
    const char* name;
};
constexpr std::array kNamespaces = {
    Named{CLONE_NEWNS, "CLONE_NEWNS"},     Named{CLONE_NEWCGROUP, "CLONE_NEWCGROUP"},
    Named{CLONE_NEWUTS, "CLONE_NEWUTS"},   Named{CLONE_NEWIPC, "CLONE_NEWIPC"},
    Named{CLONE_NEWUSER, "CLONE_NEWUSER"}, Named{CLONE_NEWPID, "CLONE_NEWPID"},
    Named{CLONE_NEWNET, "CLONE_NEWNET"},
};
constexpr std::array kOptions = {
    Named{PR_SET_PDEATHSIG, "PR_SET_PDEATHSIG"},
    Named{PR_SET_DUMPABLE, "PR_SET_DUMPABLE"},
    Named{PR_SET_CHILD_SUBREAPER, "PR_SET_CHILD_SUBREAPER"},
    Named{PR_SET_PTRACER, "PR_SET_PTRACER"},
};

// Set before the filter goes in, read by the handler only.
std::array<int, kRefused.size()> kNumbers{};
int recordEnd = -1;

// From here to the filter's installation, the handler's part: only
// async-signal-safe calls, on any thread the module runs.

char* put(char* p, char* end, const char* text) {
    while (*text && p < end) *p++ = *text++;
    return p;
}

char* putSigned(char* p, char* end, long number) {
    char digits[24];
    int n = 0;
    const bool negative = number < 0;
    unsigned long v =
        negative ? 0UL - static_cast<unsigned long>(number) : static_cast<unsigned long>(number);
    do digits[n++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) > 0);
    if (negative && p < end) *p++ = '-';
    while (n > 0 && p < end) *p++ = digits[--n];
    return p;
}

char* putHex(char* p, char* end, unsigned long number) {
    char digits[20];
    int n = 0;
    do digits[n++] = "0123456789abcdef"[number % 16];
    while ((number /= 16) > 0);
    p = put(p, end, "0x");
    while (n > 0 && p < end) *p++ = digits[--n];
    return p;
}

char* putSignal(char* p, char* end, long signal) {
    const char* abbreviation = sigabbrev_np(static_cast<int>(signal));
    if (!abbreviation) return putSigned(p, end, signal);
    return put(put(p, end, "SIG"), end, abbreviation);
}

// The namespace flags set, joined by '|'; the whole value where none is.
char* putFlags(char* p, char* end, unsigned long flags) {
    bool any = false;
    for (const Named& flag : kNamespaces) {
        if ((flags & flag.bit) != flag.bit) continue;
        if (any) p = put(p, end, "|");
        p = put(p, end, flag.name);
        any = true;
    }
    return any ? p : putHex(p, end, flags);
}

char* putOption(char* p, char* end, const long* args) {
    const char* name = nullptr;
    for (const Named& option : kOptions)
        if (static_cast<unsigned long>(static_cast<int>(args[0])) == option.bit) name = option.name;
    p = name ? put(p, end, name) : putSigned(p, end, static_cast<int>(args[0]));
    return putSigned(put(p, end, ", "), end, args[1]);
}

char* describe(char* p, char* end, const Refused& call, const long* args) {
    p = put(p, end, call.name);
    if (call.shown == Shown::name) return p;
    p = put(p, end, "(");
    if (call.shown == Shown::flags) p = putFlags(p, end, static_cast<unsigned long>(args[0]));
    if (call.shown == Shown::option) p = putOption(p, end, args);
    if (call.shown == Shown::signalled) {
        for (int i = 0; i < call.targets; ++i)
            p = putSigned(i > 0 ? put(p, end, ", ") : p, end, static_cast<int>(args[i]));
        if (call.signalArg >= 0)
            p = putSignal(put(p, end, ", "), end, static_cast<int>(args[call.signalArg]));
    }
    return put(p, end, ")");
}

void onRefused(int, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    greg_t* regs = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    const long args[] = {regs[REG_RDI], regs[REG_RSI], regs[REG_RDX],
                         regs[REG_R10], regs[REG_R8],  regs[REG_R9]};
    char line[512];
    char* const end = line + sizeof line - 1;
    char* p = put(line, end, kRefusedMarker.data());
    bool known = false;
    for (std::size_t i = 0; i < kRefused.size() && !known; ++i)
        if (kNumbers[i] == info->si_syscall) {
            p = describe(p, end, kRefused[i], args);
            known = true;
        }
    if (!known) p = putSigned(put(p, end, "system call "), end, info->si_syscall);
    *p++ = '\n';
    writeAll(recordEnd, {line, static_cast<std::size_t>(p - line)});
    regs[REG_RAX] = -EPERM;
    errno = savedErrno;
}

// The end of the handler's part.

using Filter = std::unique_ptr<void, decltype(&seccomp_release)>;

[[noreturn]] void cannotFilter(const std::string& what, int error) {
    throw std::runtime_error("cannot filter the check's system calls (" + what +
                             "): " + std::strerror(error));
}

void add(const Filter& filter, std::uint32_t action, const char* name,
         std::vector<scmp_arg_cmp> compared = {}) {
    const int number = seccomp_syscall_resolve_name(name);
    // A call this system's architecture does not have is none to refuse.
    if (number == __NR_SCMP_ERROR) return;
    const int rc = seccomp_rule_add_array(filter.get(), action, number,
                                          static_cast<unsigned>(compared.size()), compared.data());
    if (rc != 0) cannotFilter(std::string("a rule for ") + name, -rc);
}

// The process numbers no signal of the check's may reach: its supervisor
// (its parent) and the validator above it, each thread of the validator
// included (a signal to a thread's number reaches its whole process).
std::vector<pid_t> guardedProcesses(pid_t supervisor) {
    std::vector<pid_t> out{supervisor};
    std::ifstream stat("/proc/" + std::to_string(supervisor) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The parent's number is the second field after the name's last ')'.
    const std::size_t close = text.rfind(')');
    long validator = 0;
    if (close != std::string::npos && close + 4 < text.size())
        validator = std::strtol(text.c_str() + close + 4, nullptr, 10);
    if (validator <= 1) return out;
    out.push_back(static_cast<pid_t>(validator));
    const std::string tasks = "/proc/" + std::to_string(validator) + "/task";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(tasks, error))
        if (const long tid = std::strtol(entry.path().filename().c_str(), nullptr, 10); tid > 0)
            out.push_back(static_cast<pid_t>(tid));
    return out;
}

// Signals, and pidfd_open, aimed at a guarded process or a process group.
void refuseSignalsTo(const Filter& filter, const std::vector<pid_t>& guarded) {
    const std::uint32_t trap = SCMP_ACT_TRAP;
    for (const char* call :
         {"kill", "tkill", "tgkill", "rt_sigqueueinfo", "rt_tgsigqueueinfo", "pidfd_open"}) {
        add(filter, trap, call, {SCMP_A0_32(SCMP_CMP_EQ, 0)});
        add(filter, trap, call, {SCMP_A0_32(SCMP_CMP_MASKED_EQ, 0x80000000U, 0x80000000U)});
        for (const pid_t pid : guarded)
            add(filter, trap, call, {SCMP_A0_32(SCMP_CMP_EQ, static_cast<std::uint32_t>(pid))});
    }
}

// AddressSanitizer's leak check stops the process's threads by tracing
// them from a helper of its own, and lets that helper trace it; in its
// builds only tracing the guarded processes is refused.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerTraces = true;
#else
constexpr bool kSanitizerTraces = false;
#endif

void refuseOptions(const Filter& filter, const std::vector<pid_t>& guarded) {
    const std::uint32_t trap = SCMP_ACT_TRAP;
    // Made undumpable, a process hides its memory from the supervisor;
    // with another death signal, or none, it outlives the check's process.
    add(filter, trap, "prctl",
        {SCMP_A0_32(SCMP_CMP_EQ, PR_SET_DUMPABLE), SCMP_A1_64(SCMP_CMP_NE, 1)});
    add(filter, trap, "prctl",
        {SCMP_A0_32(SCMP_CMP_EQ, PR_SET_PDEATHSIG), SCMP_A1_64(SCMP_CMP_NE, SIGKILL)});
    add(filter, trap, "prctl", {SCMP_A0_32(SCMP_CMP_EQ, PR_SET_CHILD_SUBREAPER)});
    if (!kSanitizerTraces) {
        add(filter, trap, "prctl", {SCMP_A0_32(SCMP_CMP_EQ, PR_SET_PTRACER)});
        add(filter, trap, "ptrace");
        return;
    }
    for (const pid_t pid : guarded)
        add(filter, trap, "ptrace", {SCMP_A1_32(SCMP_CMP_EQ, static_cast<std::uint32_t>(pid))});
}

void refuseCalls(const Filter& filter) {
    const std::uint32_t trap = SCMP_ACT_TRAP;
    // ptrace's rule is refuseOptions'.
    for (std::size_t i = kFirstWhole; i < kRefused.size(); ++i)
        if (std::strcmp(kRefused[i].name, "ptrace") != 0) add(filter, trap, kRefused[i].name);
    add(filter, trap, "unshare");
    // A descriptor names a process the filter cannot see.
    add(filter, trap, "pidfd_send_signal");
    for (const Named& flag : kNamespaces)
        add(filter, trap, "clone", {SCMP_A0_64(SCMP_CMP_MASKED_EQ, flag.bit, flag.bit)});
    // Its flags lie in memory, out of the filter's sight.
    add(filter, SCMP_ACT_ERRNO(ENOSYS), "clone3");
}

// Writes the filter's program to fd.
void exportFilter(pid_t supervisor, int fd) {
    const Filter filter(seccomp_init(SCMP_ACT_ALLOW), &seccomp_release);
    if (!filter) cannotFilter("a filter", ENOMEM);
    const std::vector<pid_t> guarded = guardedProcesses(supervisor);
    refuseCalls(filter);
    refuseSignalsTo(filter, guarded);
    refuseOptions(filter, guarded);
    if (const int rc = seccomp_export_bpf(filter.get(), fd); rc != 0)
        cannotFilter("its program", -rc);
}

// The filter's program, built in a process of its own: building it here
// would leave the heap of the check's process otherwise than the check
// found it, and the heap's figures of a check are the module's. Its length
// in instructions.
std::size_t builtProgram(pid_t supervisor, sock_filter (&program)[BPF_MAXINSNS]) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) cannotFilter("a pipe", errno);
    const pid_t builder = fork();
    if (builder == 0) {
        ::close(ends[0]);
        try {
            exportFilter(supervisor, ends[1]);
        } catch (const std::exception& e) {
            std::fputs(e.what(), stderr);
            _exit(1);
        }
        _exit(0);
    }
    const int forkError = errno;
    ::close(ends[1]);
    std::size_t bytes = 0;
    for (char* into = reinterpret_cast<char*>(program); builder > 0 && bytes < sizeof program;) {
        const ssize_t got = ::read(ends[0], into + bytes, sizeof program - bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes += static_cast<std::size_t>(got);
    }
    ::close(ends[0]);
    if (builder < 0) cannotFilter("a process to build it", forkError);
    int status = 0;
    while (waitpid(builder, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes == 0 ||
        bytes % sizeof(sock_filter) != 0)
        cannotFilter("building it", EINVAL);
    return bytes / sizeof(sock_filter);
}

}  // namespace

void filterSystemCalls(std::intptr_t record) {
    for (std::size_t i = 0; i < kRefused.size(); ++i)
        kNumbers[i] = seccomp_syscall_resolve_name(kRefused[i].name);
    recordEnd = static_cast<int>(record);
    struct sigaction trapped {};
    trapped.sa_sigaction = onRefused;
    trapped.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&trapped.sa_mask);
    if (sigaction(SIGSYS, &trapped, nullptr) != 0) cannotFilter("its signal handler", errno);
    sock_filter program[BPF_MAXINSNS];
    const std::size_t length = builtProgram(getppid(), program);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) cannotFilter("no new privileges", errno);
    const sock_fprog loaded{static_cast<unsigned short>(length), program};
    // Every thread alike, should the check's process run any yet.
    if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_TSYNC, &loaded) != 0)
        cannotFilter("loading it", errno);
}

}  // namespace host::validate
