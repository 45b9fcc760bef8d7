/*
 * Makes arbitrary bytes fit to print. escape walks the text one character at a time, checking
 * UTF-8 with utf8Length and invisible characters with hiddenControlLength, and writes what should
 * not be shown raw as \x escapes. The public functions differ in whether they cut, quote or keep
 * backslashes; oneLine and hexEscaped work byte by byte without it.
 */
#include "pluginsdk/quoted.h"

#include <utility>

#include <fmt/format.h>

namespace host {

// The text must not be empty, as its first byte is read at once. ASCII gives 0 just as a malformed
// sequence does, so callers test for ASCII themselves: E2 82 AC gives 3, C0 AF gives 0.
std::size_t utf8Length(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) lo = 0xA0;  // overlong
        if (lead == 0xED) hi = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) lo = 0x90;  // overlong
        if (lead == 0xF4) hi = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    // The size test comes first, so a sequence cut off at the end of the text is refused before
    // its missing bytes are read.
    if (s.size() < length || byte(1) < lo || byte(1) > hi) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

std::size_t hiddenControlLength(std::string_view s) {
    const std::size_t length = utf8Length(s);
    if (length < 2) return 0;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // Two bytes cover the controls U+0080 to U+009F and the Arabic letter mark U+061C. The
    // three-byte cases below cover direction marks, line and paragraph separators, and the
    // embedding, override and isolate controls.
    if (length == 2)
        return (byte(0) == 0xC2 && byte(1) < 0xA0) || s.starts_with("\xD8\x9C") ? 2 : 0;
    if (length != 3 || byte(0) != 0xE2) return 0;
    const unsigned char last = byte(2);
    if (byte(1) == 0x80)
        return last == 0x8E || last == 0x8F || (last >= 0xA8 && last <= 0xAE) ? 3 : 0;
    return byte(1) == 0x81 && last >= 0xA6 && last <= 0xA9 ? 3 : 0;
}

namespace {

// The shown bytes of the word (at most `most` of them), and whether it was cut.
std::pair<std::string, bool> escape(std::string_view word, std::size_t most = kQuotedBytes,
                                    bool keepBackslash = false) {
    std::string out;
    std::size_t shown = 0;
    // The limit counts bytes of input, not of escaped output, and is tested between characters, so
    // one begun below it is finished: with a limit of 1, a three-byte character is still shown
    // whole.
    while (!word.empty() && shown < most) {
        const auto c = static_cast<unsigned char>(word[0]);
        std::size_t take = 1;
        if (c >= 0x80) {
            take = utf8Length(word);
            if (take == 0) {
                out += fmt::format("\\x{:02x}", c);
                // Only the bad byte is consumed, so decoding picks up again at the very next one.
                take = 1;
            } else if (hiddenControlLength(word) != 0) {
                for (const char b : word.substr(0, take))
                    out += fmt::format("\\x{:02x}", static_cast<unsigned char>(b));
            } else {
                out.append(word.substr(0, take));
            }
        } else if (c < 0x20 || c == 0x7F || (c == '\\' && !keepBackslash)) {
            out += fmt::format("\\x{:02x}", c);
        } else {
            out += static_cast<char>(c);
        }
        word.remove_prefix(take);
        shown += take;
    }
    return {out, !word.empty()};
}

std::string cutNote(bool cut, std::size_t bytes) {
    return cut ? fmt::format("... ({} bytes)", bytes) : "";
}

}  // namespace

std::string shown(std::string_view word) {
    auto [text, cut] = escape(word);
    return text + cutNote(cut, word.size());
}

std::string quoted(std::string_view word) {
    auto [text, cut] = escape(word);
    return "'" + text + "'" + cutNote(cut, word.size());
}

std::string escaped(std::string_view text) {
    // With the whole size as the limit nothing is cut, so the flag can be dropped.
    return escape(text, text.size()).first;
}

std::string shownWhole(std::string_view text) {
    return escape(text, text.size(), true).first;
}

std::string oneLine(std::string text) {
    // Replaced one for one, so "\r\n" becomes two spaces and the length stays the same.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

std::string hexEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Valid UTF-8 is escaped as well, byte by byte: U+00E9 comes out as \xc3\xa9.
        if (byte >= 0x20 && byte <= 0x7e && byte != '\\')
            out += c;
        else
            out += fmt::format("\\x{:02x}", byte);
    }
    return out;
}

}  // namespace host
