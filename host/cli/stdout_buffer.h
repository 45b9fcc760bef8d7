#pragma once

#include <array>
#include <memory>
#include <streambuf>

namespace host {

// Standard output written by this buffer straight to the file descriptor,
// so that a failed write keeps the system's reason for the final message.
// Installed into std::cout for its lifetime. A crash (a fatal signal, on
// Windows an unhandled exception or abort) first writes out what the buffer
// holds, so that no line written before it is lost.
class StdoutBuffer : public std::streambuf {
public:
    StdoutBuffer();
    StdoutBuffer(const StdoutBuffer&) = delete;
    StdoutBuffer& operator=(const StdoutBuffer&) = delete;
    ~StdoutBuffer() override;

    // errno of the first write that failed, 0 while none has.
    int error() const { return error_; }

    // What the installed buffer holds, written out as a crash handler may:
    // no allocation, no lock, only the system's write.
    static void writeOutForCrash() noexcept;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool drain();

    std::array<char, 8192> buffer_{};
    std::streambuf* previous_;
    int error_ = 0;
    // Where a crash handler runs when the stack itself overflowed.
    std::unique_ptr<char[]> crashStack_;
};

}  // namespace host
