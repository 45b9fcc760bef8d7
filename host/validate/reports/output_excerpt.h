#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host::validate {

// The last lines of text, escaped, as many as fit maxLines and maxBytes
// (a last line longer than that keeps its end); the first line says how
// many were left out before them, when any were, with the linesCutBefore
// that went before text counted in.
std::vector<std::string> outputExcerpt(std::string_view text, std::size_t maxLines = 20,
                                       std::size_t maxBytes = 2000, std::size_t linesCutBefore = 0);

}  // namespace host::validate
