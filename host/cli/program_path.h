#pragma once

#include <filesystem>

namespace host {

#if defined(_WIN32)
inline constexpr const char* kDefaultModuleName = "ZanquilPlugin.dll";
#else
inline constexpr const char* kDefaultModuleName = "ZanquilPlugin.so";
#endif

// The running program's file, by its whole path.
std::filesystem::path programFile();
// The folder of the running program.
std::filesystem::path programDirectory();

}  // namespace host
