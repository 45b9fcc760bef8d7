#pragma once

#include <filesystem>
#include <string_view>

namespace host::validate {

// Writes text as the file, through a new file beside it that then replaces
// it: whatever is at that name, a link among others, is replaced, never
// written through, and a reader never finds it half written. Throws
// std::runtime_error, with the system's reason, when it cannot be written.
void writeReplacing(const std::filesystem::path& file, std::string_view text);

}  // namespace host::validate
