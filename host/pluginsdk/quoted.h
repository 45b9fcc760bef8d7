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

// An untrusted word as a message may show it: control bytes (C0, DEL and the
// C1 characters U+0080 to U+009F), a backslash and bytes that are not UTF-8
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

}  // namespace host
