#include "loader/module_file_check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <string>

#include "pluginsdk/quoted.h"

namespace host {

namespace {

using Bytes = std::uint64_t;
constexpr Bytes kMost = std::numeric_limits<Bytes>::max();

// Sums and products of header fields, which a hostile file may choose to
// overflow, stop at the largest size instead of wrapping to a small one.
Bytes plus(Bytes a, Bytes b) {
    return a > kMost - b ? kMost : a + b;
}
Bytes times(Bytes a, Bytes b) {
    return b != 0 && a > kMost / b ? kMost : a * b;
}

// The layout of a 64-bit ELF file (little-endian, as dlopen on x86-64 and
// arm64 takes it): offsets into the file header and a program header.
constexpr std::size_t kFileHeaderSize = 64;
constexpr std::size_t kProgramHeaderSize = 56;
constexpr std::size_t kPhoff = 0x20, kShoff = 0x28, kPhentsize = 0x36, kPhnum = 0x38,
                      kShentsize = 0x3A, kShnum = 0x3C;
constexpr std::size_t kPOffset = 0x08, kPFilesz = 0x20;

template <std::size_t N>
Bytes field(const std::array<unsigned char, N>& bytes, std::size_t at, std::size_t width) {
    Bytes value = 0;
    for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes[at + i];
    return value;
}

// Exactly N bytes at `offset`, or nothing when the file ends first.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> readAt(std::ifstream& in, Bytes offset) {
    std::array<unsigned char, N> bytes{};
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(bytes.data()), N);
    if (in.gcount() != static_cast<std::streamsize>(N)) return std::nullopt;
    return bytes;
}

// How many bytes an ELF file's headers promise, or nothing when it is no
// 64-bit little-endian ELF file.
std::optional<Bytes> promisedSize(std::ifstream& in, Bytes size) {
    std::array<unsigned char, 6> ident{};
    in.read(reinterpret_cast<char*>(ident.data()), ident.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    const unsigned char magic[] = {0x7f, 'E', 'L', 'F'};
    for (std::size_t i = 0; i < sizeof magic; ++i)
        if (i >= got || ident[i] != magic[i]) return std::nullopt;
    constexpr unsigned char kClass64 = 2, kLittleEndian = 1;
    if (got < ident.size() || ident[4] != kClass64 || ident[5] != kLittleEndian)
        return std::nullopt;

    const auto header = readAt<kFileHeaderSize>(in, 0);
    if (!header) return kFileHeaderSize;
    Bytes promised = kFileHeaderSize;
    const Bytes phoff = field(*header, kPhoff, 8), phnum = field(*header, kPhnum, 2),
                phentsize = field(*header, kPhentsize, 2);
    const Bytes shoff = field(*header, kShoff, 8), shnum = field(*header, kShnum, 2),
                shentsize = field(*header, kShentsize, 2);
    const Bytes phEnd = plus(phoff, times(phnum, phentsize));
    if (phnum > 0 && phEnd > promised) promised = phEnd;
    const Bytes shEnd = plus(shoff, times(shnum, shentsize));
    if (shoff != 0 && shEnd > promised) promised = shEnd;
    // Segments are read only from a whole table; the table's end already
    // says that the file is short otherwise.
    if (phnum == 0 || phEnd > size || phentsize < kProgramHeaderSize) return promised;
    for (Bytes i = 0; i < phnum; ++i) {
        const auto segment = readAt<kProgramHeaderSize>(in, phoff + i * phentsize);
        if (!segment) return plus(phoff + i * phentsize, kProgramHeaderSize);
        const Bytes fileSize = field(*segment, kPFilesz, 8);
        const Bytes end = plus(field(*segment, kPOffset, 8), fileSize);
        if (fileSize > 0 && end > promised) promised = end;
    }
    return promised;
}

// What a path names when it is no plain file.
std::string notAFile(std::filesystem::file_type type) {
    using std::filesystem::file_type;
    switch (type) {
        case file_type::directory: return "is a directory";
        case file_type::character:
        case file_type::block: return "is a device";
        case file_type::fifo: return "is a pipe";
        case file_type::socket: return "is a socket";
        default: return "is no plain file";
    }
}

}  // namespace

void checkModuleFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // The path and the system's words are shown escaped: either may hold
    // bytes that would break the message's line or move a terminal's cursor.
    if (status.type() == std::filesystem::file_type::not_found)
        throw LoadError(shownWhole(path.string()) + ": no such module file");
    if (ec)
        throw LoadError(shownWhole(path.string()) +
                        ": cannot be opened: " + shownWhole(ec.message()));
    if (status.type() != std::filesystem::file_type::regular)
        throw LoadError(shownWhole(path.string()) + ": " + notAFile(status.type()) +
                        ", not a module file");

    const Bytes size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    // What cannot be read here the system loader reports in its own words.
    if (ec || !in) return;
    const auto promised = promisedSize(in, size);
    if (promised && *promised > size) {
        throw LoadError(shownWhole(path.string()) +
                        ": not a loadable module: the file is cut short: its headers promise " +
                        std::to_string(*promised) + " bytes, it holds " + std::to_string(size));
    }
}

}  // namespace host
