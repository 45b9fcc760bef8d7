/*
 * Runs a program as a child, collects its standard output through a pipe and reports how it ended,
 * once for Windows and once for POSIX systems. Both versions keep the same order: make the pipe,
 * start the child with the write end as its output, close our own write end, read to the end of
 * the pipe, then wait for the child. Small owning types close the pipe ends on every way out,
 * exceptions included.
 */
#include "child_process.h"

#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>

#include <cstdio>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>

// POSIX leaves this declaration to the program; it is passed on so that the child gets our
// environment.
extern char** environ;
#endif

namespace host::validate {

#if defined(_WIN32)

namespace {

// Closes a handle when it goes.
struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }
    // Clearing the handle lets the destructor run after an early reset without closing it twice.
    void reset() {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = nullptr;
    }
};

// One argument quoted the way the C run-time splits a command line.
std::wstring quoted(const std::wstring& arg) {
    // An empty argument still needs its quotes, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    // Backslashes are held back because their meaning depends on whether a quote follows.
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // One backslash before a quote becomes 1 * 2 + 1 = 3, which reads back as one backslash
        // and a literal quote.
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // Doubled so that a trailing backslash does not escape the closing quote.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Reads the thread's last error, so call it before another system call replaces that.
std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + " (error " + std::to_string(GetLastError()) + ")");
}

}  // namespace

std::filesystem::path selfPath() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // Cuts the buffer to the length written; a failed call returns 0 and gives an empty path.
    buffer.resize(n);
    return buffer;
}

ChildResult runChild(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments) {
    std::wstring commandLine = quoted(program.wstring());
    for (const std::string& a : arguments)
        commandLine += L" " + quoted(std::filesystem::path(a).wstring());

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd, writeEnd;
    if (!CreatePipe(&readEnd.h, &writeEnd.h, &inherit, 0)) throw systemError("cannot make a pipe");
    // The pipe was made with both ends inheritable; the child needs just the write end.
    SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd.h;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // The command line is passed as a writable buffer because CreateProcessW may modify it.
    if (!CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &info)) {
        throw systemError("cannot start " + program.string());
    }
    Handle process, thread;
    process.h = info.hProcess;
    thread.h = info.hThread;
    // While we hold a write end, the read loop below would never see the end of the pipe.
    writeEnd.reset();

    ChildResult out;
    char buffer[4096];
    DWORD got = 0;
    // Read before waiting: a child blocked on a full pipe would never exit.
    while (ReadFile(readEnd.h, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        out.output.append(buffer, got);
    WaitForSingleObject(process.h, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.h, &code);
    // Exception codes turn negative here: 0xC0000005 becomes -1073741819, while the text below
    // shows it in hex.
    out.exitCode = static_cast<int>(code);
    // Codes from 0xC0000000 on are exceptions the process died of.
    out.exitedNormally = code < 0xC0000000u;
    char text[32];
    std::snprintf(text, sizeof(text), out.exitedNormally ? "exit status %lu" : "exception 0x%08lX",
                  static_cast<unsigned long>(code));
    out.ending = text;
    return out;
}

#else

namespace {

// Closes a file descriptor when it goes.
struct Fd {
    int fd = -1;
    Fd() = default;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

}  // namespace

std::filesystem::path selfPath() {
    return std::filesystem::read_symlink("/proc/self/exe");
}

ChildResult runChild(const std::filesystem::path& program,
                     const std::vector<std::string>& arguments) {
    int ends[2];
    // Both ends close on exec, but the copy that dup2 makes as standard output does not carry the
    // flag and stays open in the child.
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
    Fd readEnd, writeEnd;
    readEnd.fd = ends[0];
    writeEnd.fd = ends[1];

    SpawnActions spawn;
    posix_spawn_file_actions_adddup2(&spawn.actions, writeEnd.fd, STDOUT_FILENO);

    const std::string file = program.string();
    std::vector<std::string> args = {file};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not change or go away before the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawn returns its error number instead of setting errno.
    if (const int error =
            posix_spawn(&pid, file.c_str(), &spawn.actions, nullptr, argv.data(), environ)) {
        throw std::runtime_error("cannot start " + file + ": " + std::strerror(error));
    }
    // Our copy has to go, or the read below would not end when the child's side closes.
    writeEnd.reset();

    ChildResult out;
    char buffer[4096];
    for (;;) {
        // 0 means that the last writer has closed; a read interrupted by a signal is tried again,
        // and other errors end the loop with what has been read so far.
        const ssize_t got = ::read(readEnd.fd, buffer, sizeof(buffer));
        if (got > 0)
            out.output.append(buffer, static_cast<std::size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    int status = 0;
    // Reaps the child so that it does not stay a zombie, trying again when a signal interrupts the
    // wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        out.exitedNormally = true;
        out.exitCode = WEXITSTATUS(status);
        out.ending = "exit status " + std::to_string(out.exitCode);
    } else if (WIFSIGNALED(status)) {
        // exitedNormally and exitCode keep their defaults here, so a killed child shows exit code
        // 0 and has to be told apart by the flag.
        const int signal = WTERMSIG(status);
        out.ending = "signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    } else {
        out.ending = "status " + std::to_string(status);
    }
    return out;
}

#endif

}  // namespace host::validate
