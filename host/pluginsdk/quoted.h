#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bakkesmod/sdk_api.h"

namespace host {

// The most bytes of an untrusted word a message writes back.
inline constexpr std::size_t kQuotedBytes = 64;

// The length of the well-formed UTF-8 sequence at the front of `s`, or 0.
SDK_API std::size_t utf8Length(std::string_view s);

// The length of the UTF-8 sequence at the front of `s` when it is a character
// past ASCII that a reader must not see raw, else 0: the C1 controls (U+0080
// to U+009F), which a terminal may act on, and the controls of direction
// (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) and the line
// and paragraph separators (U+2028, U+2029), which reorder or break a line
// where it is shown.
SDK_API std::size_t hiddenControlLength(std::string_view s);

// An untrusted word as a message may show it: control bytes (C0, DEL and
// those of hiddenControlLength), a backslash and bytes that are not UTF-8
// written as \xHH, and a long word cut, followed by
// the number of bytes it had.
SDK_API std::string shown(std::string_view word);
// The same in single quotes.
SDK_API std::string quoted(std::string_view word);
// Escaped as shown escapes, but whole: for text a reader asked to see.
SDK_API std::string escaped(std::string_view text);
// A text from outside that a message holds whole, such as a path or the
// system's words about one: escaped as shown() escapes, but never cut, and
// with a backslash kept, the separator of a Windows path.
SDK_API std::string shownWhole(std::string_view text);

// A detail fits on its line: line breaks become spaces.
SDK_API std::string oneLine(std::string text);

// What a module wrote, made safe to show as the lines it wrote: every byte
// that is not printable ASCII (control bytes, escape sequences, anything
// past 0x7E) and the backslash itself as \xHH.
SDK_API std::string hexEscaped(std::string_view text);

}  // namespace host
