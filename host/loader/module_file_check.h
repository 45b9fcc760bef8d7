#pragma once

#include <filesystem>

#include "loader/dynamic_library.h"

namespace host {

// What is checked of a module file before the system loader sees it: that
// it is there, is a plain file, and, when it is a 64-bit ELF file, holds
// every byte its headers promise (the loader maps segments that lie past
// the end of a file cut short, and the first touch of one is a bus error).
// Throws LoadError naming the file and the reason. A file of another kind
// is left to the system loader, whose reason is the more precise.
void checkModuleFile(const std::filesystem::path& path);

}  // namespace host
