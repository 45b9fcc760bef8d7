#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::validate {

// The lines as one text, `between` between them; "(no line)" for none, so
// that a detail names an empty side.
inline std::string joinedLines(const std::vector<std::string>& lines, std::string_view between) {
    if (lines.empty()) return "(no line)";
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += between;
        text += line;
    }
    return text;
}

}  // namespace host::validate
