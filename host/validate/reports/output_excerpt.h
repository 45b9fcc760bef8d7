#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host::validate {

// A detail fits on its line: line breaks become spaces.
std::string oneLine(std::string text);

// What a module wrote, made safe to show: every byte that is not printable
// ASCII (control bytes, escape sequences, anything past 0x7E) and the
// backslash itself as \xHH.
std::string hexEscaped(std::string_view text);

// The last lines of text, escaped, as many as fit maxLines and maxBytes
// (a last line longer than that keeps its end); the first line says how
// many were left out before them, when any were, with the linesCutBefore
// that went before text counted in.
std::vector<std::string> outputExcerpt(std::string_view text, std::size_t maxLines = 20,
                                       std::size_t maxBytes = 2000, std::size_t linesCutBefore = 0);

}  // namespace host::validate
