#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace host {

// The longest scenario line, so that a file with no line ends (/dev/zero)
// is refused at once instead of filling memory.
inline constexpr std::size_t kLongestLine = std::size_t{1} << 20;

// A scenario's bytes a line at a time, taken as they are: no text-mode
// translation, so a Ctrl-Z or NUL byte is data like any other.
class LineReader {
public:
    // Fills the buffer with up to `size` bytes; 0 at the end. Throws
    // ScenarioError when the bytes cannot be read.
    using ReadBytes = std::function<std::size_t(char* buffer, std::size_t size)>;

    LineReader(ReadBytes read, std::string name);
    // Reads an open file (not owned); the error names the scenario.
    static LineReader ofFile(std::FILE* file, std::string name);
    static LineReader ofText(const std::string& text, std::string name);

    // The next line without its line end, or nothing at the end. Throws
    // ScenarioError "NAME:LINE: line longer than 1 MiB".
    std::optional<std::string> next();
    int lineNumber() const { return lineNumber_; }
    const std::string& name() const { return name_; }

private:
    bool fill();

    ReadBytes read_;
    std::string name_;
    std::unique_ptr<char[]> chunk_;
    std::string buffer_;
    std::size_t position_ = 0;
    bool ended_ = false;
    int lineNumber_ = 0;
};

}  // namespace host
