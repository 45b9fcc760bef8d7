/*
 * Starts a program in a child process joined to the test by pipes or a pseudo-terminal, and
 * collects what it writes. Reading goes through readSome, which appends to screen_; waitFor
 * searches that text from seen_ onward, so successive waits match in order. exitStatus reaps the
 * child and sets child_ to -1, after which sendSignal and the destructor signal nothing.
 */
#include "spawned_console.h"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Runs in the forked child and never returns: if execv fails, _exit ends the child with 127
// without running the test's exit handlers or flushing its copied buffers.
[[noreturn]] void execute(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

void closeIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

SpawnedConsole::SpawnedConsole(Through through, const std::vector<std::string>& arguments,
                               unsigned short columns) {
    // A console that has ended makes typing fail instead of killing the test.
    signal(SIGPIPE, SIG_IGN);
    if (through == Through::Pipes) {
        // Close-on-exec, so that the console holds no end but its own and
        // sees the end of its input.
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        child_ = fork();
        if (child_ == 0) {
            // dup2 leaves close-on-exec off the copies, so 0, 1 and 2 survive execv while the
            // original pipe ends close.
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            execute(arguments);
        }
        // While the parent held out[1], reading output_ would never reach end of file.
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    } else {
        winsize size{};
        size.ws_row = 40;
        size.ws_col = columns;
        int out[2] = {-1, -1};
        if (through == Through::TerminalInput && pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        int terminal = -1;
        child_ = forkpty(&terminal, nullptr, nullptr, &size);
        if (child_ == 0) {
            setenv("TERM", "xterm", 1);
            // forkpty has put 0, 1 and 2 on the terminal; here output and errors move to the pipe
            // and only input stays.
            if (through == Through::TerminalInput) {
                dup2(out[1], 1);
                dup2(out[1], 2);
            }
            execute(arguments);
        }
        if (terminal >= 0) fcntl(terminal, F_SETFD, FD_CLOEXEC);
        input_ = terminal;
        output_ = terminal;
        if (through == Through::TerminalInput) {
            close(out[1]);
            output_ = out[0];
        }
    }
    if (child_ < 0) throw std::runtime_error("cannot start the console");
}

SpawnedConsole::~SpawnedConsole() {
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    // On a terminal both members may hold one descriptor, which must be closed only once.
    if (output_ != input_) closeIfOpen(output_);
    closeIfOpen(input_);
}

void SpawnedConsole::type(std::string_view text) {
    while (!text.empty()) {
        // write may take only part of the text; the loop sends the rest.
        const ssize_t wrote = write(input_, text.data(), text.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) throw std::runtime_error("cannot type to the console");
        text.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

SpawnedConsole::Read SpawnedConsole::readSome(std::chrono::milliseconds wait) {
    if (ended_) return Read::Ended;
    pollfd ready{output_, POLLIN, 0};
    // A timeout and a failed poll both give Nothing, so callers go on until their own deadline.
    if (poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return Read::Nothing;
    char buffer[4096];
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return Read::Nothing;
    // A terminal whose other side has closed reads as EIO.
    if (n <= 0) {
        ended_ = true;
        return Read::Ended;
    }
    screen_.append(buffer, static_cast<std::size_t>(n));
    return Read::Data;
}

bool SpawnedConsole::waitFor(std::string_view text, std::chrono::seconds deadline) {
    const auto until = Clock::now() + deadline;
    for (;;) {
        // Searching before reading finds text that an earlier wait already took in. A
        // two-character text found at 3 moves seen_ to 5, where the next search starts.
        const std::size_t at = screen_.find(text, seen_);
        if (at != std::string::npos) {
            seen_ = at + text.size();
            return true;
        }
        if (Clock::now() >= until || readSome(std::chrono::milliseconds(100)) == Read::Ended) break;
    }
    // What arrived with the end is searched too.
    const std::size_t at = screen_.find(text, seen_);
    if (at == std::string::npos) return false;
    seen_ = at + text.size();
    return true;
}

bool SpawnedConsole::waitForKeyByKey(std::chrono::seconds deadline) {
    const auto until = Clock::now() + deadline;
    for (;;) {
        termios settings{};
        // The terminal's far side answers for the console's own.
        if (tcgetattr(input_, &settings) != 0) return false;
        // With ICANON cleared, the terminal hands input over by key instead of by line.
        if ((settings.c_lflag & ICANON) == 0) return true;
        if (Clock::now() >= until) return false;
        // What the console writes meanwhile is kept for the next wait.
        if (readSome(std::chrono::milliseconds(1)) == Read::Ended) return false;
    }
}

void SpawnedConsole::closeInput() {
    // When one descriptor serves both ways this does nothing, as closing it would cut off the
    // output too.
    if (input_ != output_) closeIfOpen(input_);
}

void SpawnedConsole::sendSignal(int number) {
    if (child_ > 0) kill(child_, number);
}

int SpawnedConsole::exitStatus(std::chrono::seconds deadline) {
    const auto until = Clock::now() + deadline;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child_, &status, WNOHANG);
        if (done == child_) break;
        if (done < 0) {
            child_ = -1;
            return -1;
        }
        if (Clock::now() >= until) return -1;  // the destructor kills it
        // Reading keeps a child that writes from blocking on a full pipe.
        if (readSome(std::chrono::milliseconds(50)) == Read::Ended) usleep(10'000);
    }
    // Once reaped, the id may be given to another process, so it must not be signalled again.
    child_ = -1;
    while (readSome(std::chrono::milliseconds(0)) == Read::Data) {
    }
    // Death by a signal gives 128 plus its number, as a shell reports it: SIGKILL, 9, gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
