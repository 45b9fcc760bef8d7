#include "validate/reports/hidden_controls.h"

#include <fmt/format.h>

#include "pluginsdk/quoted.h"

namespace host::validate {

namespace {

// The character of a UTF-8 sequence of two or three bytes.
char32_t decoded(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(s[i]) & 0xFF; };
    if (s.size() == 2) return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
}

// The text with each hidden character as `form` of its number. The texts a
// writer put in are whole UTF-8, its own bytes ASCII, so a sequence found
// here is always one of a text's.
template <typename Form>
std::string referencing(std::string_view text, Form form) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = hiddenControlLength(text);
        if (length == 0) {
            out += text[0];
            text.remove_prefix(1);
            continue;
        }
        out += form(static_cast<unsigned>(decoded(text.substr(0, length))));
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace

std::string jsonReferencingHidden(std::string_view json) {
    return referencing(json, [](unsigned c) { return fmt::format("\\u{:04x}", c); });
}

std::string xmlReferencingHidden(std::string_view xml) {
    return referencing(xml, [](unsigned c) { return fmt::format("&#x{:X};", c); });
}

}  // namespace host::validate
