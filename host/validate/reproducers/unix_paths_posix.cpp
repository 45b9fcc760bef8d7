/*
 * Answers nothing to both questions, so the reproducer leaves out its Unix shell line.
 */
#include "validate/reproducers/unix_paths.h"

namespace host::validate {

std::optional<std::string> wineLauncher() {
    return std::nullopt;
}

std::optional<std::string> unixPathUnderWine(const std::filesystem::path&) {
    return std::nullopt;
}

}  // namespace host::validate
