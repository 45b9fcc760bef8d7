/*
 * Walks the text backwards from its end, escaping one line at a time until a line or byte limit
 * stops it, then turns the kept lines back into reading order and puts the count of those left out
 * on top.
 */
#include "validate/reports/output_excerpt.h"

#include <algorithm>

#include <fmt/format.h>

#include "pluginsdk/quoted.h"

namespace host::validate {

std::vector<std::string> outputExcerpt(std::string_view text, std::size_t maxLines,
                                       std::size_t maxBytes, std::size_t linesCutBefore) {
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (text.empty()) return {};
    std::vector<std::string> kept;
    std::size_t bytes = 0;
    std::size_t end = text.size();
    bool more = true;
    while (more && kept.size() < maxLines) {
        // With a newline as the very first byte, end reaches 0 while an empty line is still to
        // take; end - 1 would wrap round and search the whole text again.
        const std::size_t newline = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
        const std::size_t begin = newline == std::string_view::npos ? 0 : newline + 1;
        std::string line = hexEscaped(text.substr(begin, end - begin));
        // Bytes are counted after escaping, as shown.
        if (bytes + line.size() > maxBytes) {
            if (!kept.empty()) break;
            line = "..." + line.substr(line.size() - std::min(line.size(), maxBytes));
        }
        bytes += line.size();
        kept.push_back(std::move(line));
        more = newline != std::string_view::npos;
        end = more ? newline : 0;
    }
    std::ranges::reverse(kept);
    if (more || linesCutBefore > 0) {
        // For "a\nb\nc" with maxLines 1, end stops at 3: one newline before it, plus 1, gives 2.
        const std::size_t left =
            linesCutBefore +
            (more ? static_cast<std::size_t>(
                        std::count(text.begin(), text.begin() + static_cast<long>(end), '\n')) +
                        1
                  : 0);
        kept.insert(kept.begin(), fmt::format("({} earlier lines left out)", left));
    }
    return kept;
}

}  // namespace host::validate
