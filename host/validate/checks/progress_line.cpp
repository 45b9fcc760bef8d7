/*
 * Draws a progress line straight on the terminal device, opened by name so that a captured
 * standard error does not matter. The constructor opens it, update redraws at intervals and the
 * destructor blanks what was drawn; without an open terminal all of them do nothing.
 * clearProgressLine opens the device for itself, so it needs no ProgressLine object.
 */
#include "validate/checks/progress_line.h"

#include <fmt/format.h>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace host::validate {

namespace {

// A run shorter than this shows no line; a longer one redraws it this often.
constexpr auto kFirstShown = std::chrono::milliseconds(500);
constexpr auto kRedrawn = std::chrono::milliseconds(200);

#if defined(_WIN32)
constexpr const char* kTerminal = "CONOUT$";
#else
constexpr const char* kTerminal = "/dev/tty";
#endif

}  // namespace

bool standardErrorIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
}

void clearProgressLine() {
    // Wider than any line a check shows, narrower than a terminal.
    constexpr int kWidest = 64;
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> terminal(std::fopen(kTerminal, "w"),
                                                                      &std::fclose);
    if (!terminal) return;
    // An empty string padded to the width overwrites the line with spaces, and the second return
    // puts the cursor back at its start.
    std::fputs(fmt::format("\r{:{}}\r", "", kWidest).c_str(), terminal.get());
}

ProgressLine::ProgressLine(bool shown, std::string label, std::uint64_t total)
    : label_(std::move(label)), total_(total), next_(Clock::now() + kFirstShown) {
    if (shown) terminal_.reset(std::fopen(kTerminal, "w"));
}

ProgressLine::~ProgressLine() {
    // A width of 0 means that no line was ever drawn.
    if (!terminal_ || width_ == 0) return;
    std::fputs(fmt::format("\r{:{}}\r", "", width_).c_str(), terminal_.get());
    std::fflush(terminal_.get());
}

void ProgressLine::update(std::uint64_t done) {
    if (!terminal_) return;
    const auto now = Clock::now();
    if (now < next_) return;
    next_ = now + kRedrawn;
    const std::string line = fmt::format("{}: {} of {}", label_, done, total_);
    // The width only grows: after a line of 20 characters, one of 18 is padded with two spaces
    // that cover the old end.
    width_ = std::max(width_, line.size());
    std::fputs(fmt::format("\r{:{}}", line, width_).c_str(), terminal_.get());
    std::fflush(terminal_.get());
}

}  // namespace host::validate
