#pragma once

#include <string>
#include <string_view>
#include <utility>

// A file descriptor held, and the whole-text reads and writes on one that
// a signal may interrupt. On Windows, a C runtime descriptor.
namespace host {

// Closes the descriptor it holds when it goes.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int release() { return std::exchange(fd_, -1); }
    // Closes the one held, if any, and holds fd instead.
    void reset(int fd = -1) noexcept;
    // Closes the one held now; false, errno saying why, when closing failed
    // (on a file, the last of its writes may have failed).
    bool close() noexcept;

private:
    int fd_ = -1;
};

// Writes all of text, a write a signal interrupts tried again; false, errno
// saying why (EIO for a write that took nothing), when it could not. It
// makes no call but write, so a signal handler may use it.
bool writeAll(int fd, std::string_view text) noexcept;

// Appends all there is to read to its end, a read a signal interrupts
// tried again; false, errno saying why, on an error, with what came before
// it appended.
bool readAll(int fd, std::string& into);

}  // namespace host
