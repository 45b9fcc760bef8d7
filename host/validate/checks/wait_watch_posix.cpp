// The watch on Linux: a seccomp filter on the body's thread (and the
// threads it starts) has the kernel stop each watched system call and ask a
// listener thread, started before the filter and so outside it, which
// notes the call when the body's thread makes it inside a handler and
// outside a host call, and lets every call go on as it was made.
#include "validate/checks/wait_watch.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <seccomp.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "io/unique_fd.h"
#include "validate/checks/wait_watch_shared.h"

namespace host::validate {

namespace {
// Set on the watched thread, whose exit is a module's ending the process.
thread_local bool watchedThread = false;
}  // namespace

namespace {

// The calls that wait or do input and output; futex only where it waits.
constexpr const char* kWatched[] = {"nanosleep",       "clock_nanosleep",
                                    "pause",           "poll",
                                    "ppoll",           "select",
                                    "pselect6",        "epoll_wait",
                                    "epoll_pwait",     "epoll_pwait2",
                                    "rt_sigsuspend",   "rt_sigtimedwait",
                                    "wait4",           "waitid",
                                    "semop",           "semtimedop",
                                    "msgrcv",          "msgsnd",
                                    "flock",           "read",
                                    "write",           "pread64",
                                    "pwrite64",        "readv",
                                    "writev",          "preadv",
                                    "pwritev",         "preadv2",
                                    "pwritev2",        "sendfile",
                                    "splice",          "tee",
                                    "copy_file_range", "open",
                                    "openat",          "openat2",
                                    "creat",           "fsync",
                                    "fdatasync",       "sync",
                                    "syncfs",          "connect",
                                    "accept",          "accept4",
                                    "sendto",          "recvfrom",
                                    "sendmsg",         "recvmsg",
                                    "sendmmsg",        "recvmmsg",
                                    "io_getevents",    "io_pgetevents",
                                    "io_uring_enter",  "fork",
                                    "vfork",           "execve",
                                    "execveat"};
constexpr int kFutexWaits[] = {FUTEX_WAIT, FUTEX_WAIT_BITSET, FUTEX_LOCK_PI, FUTEX_WAIT_REQUEUE_PI,
                               FUTEX_LOCK_PI2};
// The futex operation without its private and clock flags.
constexpr scmp_datum_t kFutexCommand = 0x7f;
constexpr std::chrono::milliseconds kListenerStart{1};

using Filter = std::unique_ptr<void, decltype(&seccomp_release)>;

// The filter on the calling thread alone; its listener's descriptor, or
// -1 with `why` said.
int watchThisThread(std::string& why) {
    const Filter filter(seccomp_init(SCMP_ACT_ALLOW), seccomp_release);
    if (!filter) return why = "seccomp_init failed", -1;
    int rc = 0;
    for (const char* name : kWatched) {
        const int nr = seccomp_syscall_resolve_name(name);
        if (nr != __NR_SCMP_ERROR)
            rc = rc ? rc : seccomp_rule_add(filter.get(), SCMP_ACT_NOTIFY, nr, 0);
    }
    for (const int op : kFutexWaits)
        rc = rc ? rc
                : seccomp_rule_add(
                      filter.get(), SCMP_ACT_NOTIFY, SCMP_SYS(futex), 1,
                      SCMP_A1(SCMP_CMP_MASKED_EQ, kFutexCommand, static_cast<scmp_datum_t>(op)));
    if (rc == 0) rc = seccomp_load(filter.get());
    if (rc != 0)
        return why = fmt::format("the system refused the filter: {}", std::strerror(-rc)), -1;
    const int fd = seccomp_notify_fd(filter.get());
    if (fd < 0) why = "the filter gave no listener";
    return fd;
}

// The file a call names as its argument `index`, read from the stopped
// thread's memory (which may be anything the module passed). The thread is
// one of this process's, so its memory is read through /proc/self/mem: the
// sandbox's filter refuses process_vm_readv, and an address the module
// made up reads as an error there, never as a fault.
std::string fileArgument(const seccomp_notif& call, int index) {
    const UniqueFd memory(::open("/proc/self/mem", O_RDONLY | O_CLOEXEC));
    if (memory.get() < 0) return "?";
    char text[256] = {};
    const auto at = static_cast<off_t>(call.data.args[index]);
    // A page's end may come before the text's: then only what lies before it.
    if (::pread(memory.get(), text, sizeof text - 1, at) < 0) {
        const std::size_t toPageEnd = 4096 - call.data.args[index] % 4096;
        if (::pread(memory.get(), text, std::min(toPageEnd, sizeof text - 1), at) < 0) return "?";
    }
    return text;
}

// "openat on FILE" for a call naming a file, else the call's name.
std::string callText(const seccomp_notif& call) {
    const std::unique_ptr<char, decltype(&std::free)> name(
        seccomp_syscall_resolve_num_arch(call.data.arch, call.data.nr), std::free);
    if (!name) return fmt::format("system call {}", call.data.nr);
    const std::string_view n = name.get();
    const int fileAt = n == "open" || n == "creat" || n == "execve"         ? 0
                       : n == "openat" || n == "openat2" || n == "execveat" ? 1
                                                                            : -1;
    if (fileAt < 0) return std::string(n);
    return fmt::format("{} on {}", n, fileArgument(call, fileAt));
}

// Answers one stopped call, noting it when the body's thread made it
// inside a handler.
void answerOne(WaitWatch::Shared& shared, int notices, seccomp_notif& call,
               seccomp_notif_resp& answer) {
    std::memset(&call, 0, sizeof call);
    if (seccomp_notify_receive(notices, &call) != 0) return;
    if (shared.counts(call.pid)) {
        std::string seen = callText(call);
        // The memory read is the call's only while the call still waits.
        if (seccomp_notify_id_valid(notices, call.id) == 0) shared.note(std::move(seen));
    }
    answer = {};
    answer.id = call.id;
    answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    seccomp_notify_respond(notices, &answer);
}

// Answers every stopped call, noting the body's own inside a handler,
// until `stop` is written.
void listen(WaitWatch::Shared& shared, int notices, int stop) {
    seccomp_notif* call = nullptr;
    seccomp_notif_resp* answer = nullptr;
    if (seccomp_notify_alloc(&call, &answer) != 0) return;
    pollfd fds[] = {{notices, POLLIN, 0}, {stop, POLLIN, 0}};
    constexpr int kDoneLookMs = 100;
    for (;;) {
        const int ready = poll(fds, 2, kDoneLookMs);
        if (ready < 0 && errno != EINTR) break;
        // A stopped call first: the stop is written by a watched call.
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            answerOne(shared, notices, *call, *answer);
            continue;
        }
        if (ready > 0 && (fds[0].revents & (POLLHUP | POLLERR))) break;
        if ((ready > 0 && (fds[1].revents & POLLIN)) || shared.done) break;
    }
    seccomp_notify_free(call, answer);
}

}  // namespace

void WaitWatch::run(const std::function<void(WaitWatch& watch)>& body) {
    Shared shared;
    const UniqueFd stop(eventfd(0, EFD_CLOEXEC));
    // The listener's descriptor, once the filter gives it; no lock or
    // condition, on which the filtered thread would wait for the listener.
    constexpr int kNotYet = -2;
    std::atomic<int> notices{kNotYet};
    // Started first, the listener is outside the filter.
    std::thread listener([&] {
        int fd = kNotYet;
        while ((fd = notices.load()) == kNotYet) std::this_thread::sleep_for(kListenerStart);
        if (fd >= 0) listen(shared, fd, stop.get());
    });
    std::exception_ptr thrown;
    std::thread watched([&] {
        watchedThread = true;
        shared.body = static_cast<unsigned long>(gettid());
        std::string why = "no eventfd";
        const UniqueFd fd(stop.get() < 0 ? -1 : watchThisThread(why));
        notices = fd.get();
        // The caller, waiting here, and the listener.
        WaitWatch watch(&shared, fd.get() < 0 ? "waiting calls are not seen: " + why : "", 2);
        try {
            body(watch);
        } catch (...) {
            thrown = std::current_exception();
        }
        // A watched call itself, answered before the listener reads it.
        const std::uint64_t one = 1;
        (void)!::write(stop.get(), &one, sizeof one);
        shared.done = true;
    });
    watched.join();
    listener.join();
    if (thrown) std::rethrow_exception(thrown);
}

}  // namespace host::validate

#if defined(__SANITIZE_ADDRESS__)
// The leak check at the process's end stops every thread, the listener too,
// and then makes calls the filter holds for it: when a module ends the
// process from the watched thread, it would wait for ever. There is no leak
// of the host's to find in such an end.
extern "C" int __lsan_is_turned_off() {
    return host::validate::watchedThread ? 1 : 0;
}
#endif
