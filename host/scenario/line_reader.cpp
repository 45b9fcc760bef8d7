/*
 * Cuts a stream of bytes into numbered lines, whatever the source. A source is a function that
 * fills a buffer and answers 0 at the end, made here from an open file or from a text. Each
 * request for a line searches the buffer for a line feed and refills it in chunks until one is
 * found, the line grows too long or the source ends.
 */
#include "scenario/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "scenario/scenario.h"
#include "scenario/stop_signals.h"

namespace host {

namespace {

constexpr std::size_t kChunk = std::size_t{64} * 1024;

// Some Windows editors start a UTF-8 file with a byte-order mark; it is no
// part of the first command. Anywhere else it is data.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string withoutMark(std::string line, int number) {
    if (number == 1 && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
    return line;
}

}  // namespace

LineReader::LineReader(ReadBytes read, std::string name)
    : read_(std::move(read)), name_(std::move(name)) {}

LineReader LineReader::ofFile(std::FILE* file, std::string name) {
    auto read = [file, name](char* buffer, std::size_t size) {
        for (;;) {
            // Cleared first, so that an error left by an earlier call is not taken for this
            // read's.
            errno = 0;
            const std::size_t got = std::fread(buffer, 1, size, file);
            const int error = errno;
            const bool interrupted = std::ferror(file) && error == EINTR;
            // The stream's error flag stays set until cleared, and would make a later end of file
            // look like a failure.
            if (interrupted) std::clearerr(file);
            if (got > 0) return got;
            // A request to stop ends the reading; another signal does not.
            if (interrupted && StopSignals::pending()) return got;
            if (interrupted) continue;
            if (!std::ferror(file)) return got;  // the end
            throw ScenarioError(
                name + ": cannot be read: " + (error ? std::strerror(error) : "read error"));
        }
    };
    return LineReader(read, std::move(name));
}

LineReader LineReader::ofText(const std::string& text, std::string name) {
    // The text is viewed, not copied, so it must outlive the reader. The shared pointer lets
    // copies of the function go on from the same place.
    auto rest = std::make_shared<std::string_view>(text);
    auto read = [rest](char* buffer, std::size_t size) {
        const std::size_t n = std::min(size, rest->size());
        std::copy_n(rest->data(), n, buffer);
        rest->remove_prefix(n);
        return n;
    };
    return LineReader(read, std::move(name));
}

bool LineReader::fill() {
    if (ended_) return false;
    // Drops the lines already handed out, which moves the unfinished one to the front; positions
    // taken before this call no longer hold.
    buffer_.erase(0, position_);
    position_ = 0;
    // Read aside and appended, so that a short scenario costs no large
    // zero-filled buffer.
    if (!chunk_) chunk_ = std::make_unique_for_overwrite<char[]>(kChunk);
    const std::size_t got = read_(chunk_.get(), kChunk);
    buffer_.append(chunk_.get(), got);
    if (got == 0) ended_ = true;
    return got > 0;
}

std::optional<std::string> LineReader::next() {
    std::size_t searched = position_;
    for (;;) {
        const std::size_t end = buffer_.find('\n', searched);
        const std::size_t length = (end == std::string::npos ? buffer_.size() : end) - position_;
        // A CR before the LF is the line end's, not the line's.
        const bool crlf = end != std::string::npos && length > 0 && buffer_[end - 1] == '\r';
        // Checked even before a line feed is found, so input without line ends stops here instead
        // of growing the buffer further.
        if (length - (crlf ? 1 : 0) > kLongestLine) {
            throw ScenarioError(name_ + ":" + std::to_string(lineNumber_ + 1) +
                                ": line longer than 1 MiB");
        }
        if (end != std::string::npos) {
            std::string line = buffer_.substr(position_, length - (crlf ? 1 : 0));
            position_ = end + 1;
            return withoutMark(std::move(line), ++lineNumber_);
        }
        // Bytes already searched are not searched again: with 6 bytes of a line left in the
        // buffer, the search after the refill starts at offset 6.
        const std::size_t scanned = buffer_.size() - position_;
        if (!fill()) break;
        searched = position_ + scanned;
    }
    // Input that ends in a line feed leaves nothing here, so it gives no extra empty line; a last
    // line without one is still returned.
    if (position_ == buffer_.size()) return std::nullopt;
    std::string line = buffer_.substr(position_);
    position_ = buffer_.size();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return withoutMark(std::move(line), ++lineNumber_);
}

}  // namespace host
