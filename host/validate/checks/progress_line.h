#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// A long check's progress, on one line of the terminal rewritten in place.
// A check runs in a process whose standard error is captured, so the line
// goes to the terminal device itself, and only when the validator's own
// standard error is a terminal: never into a pipe, a file or a report.
namespace host::validate {

// Whether this process's standard error is a terminal.
bool standardErrorIsTerminal();

// Blanks whatever line a check's process left showing, as one killed while
// it showed its progress does.
void clearProgressLine();

class ProgressLine {
public:
    // Shows nothing unless `shown`, or when the terminal cannot be opened.
    ProgressLine(bool shown, std::string label, std::uint64_t total);
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    // Clears the line.
    ~ProgressLine();

    // `done` of the total so far; the line is rewritten a few times a second
    // once the run has lasted long enough to be worth it.
    void update(std::uint64_t done);

private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    using Clock = std::chrono::steady_clock;
    std::unique_ptr<std::FILE, Closer> terminal_;
    std::string label_;
    std::uint64_t total_;
    Clock::time_point next_;
    std::size_t width_ = 0;
};

}  // namespace host::validate
