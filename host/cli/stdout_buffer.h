#pragma once

#include <array>
#include <streambuf>

namespace host {

// Standard output written by this buffer straight to the file descriptor,
// so that a failed write keeps the system's reason for the final message.
// Installed into std::cout for its lifetime.
class StdoutBuffer : public std::streambuf {
public:
    StdoutBuffer();
    StdoutBuffer(const StdoutBuffer&) = delete;
    StdoutBuffer& operator=(const StdoutBuffer&) = delete;
    ~StdoutBuffer() override;

    // errno of the first write that failed, 0 while none has.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool drain();

    std::array<char, 8192> buffer_{};
    std::streambuf* previous_;
    int error_ = 0;
};

}  // namespace host
