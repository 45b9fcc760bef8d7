/*
 * Asks the operating system for the running executable's path and derives the folder from it;
 * where /proc/self/exe cannot be read, the current directory with a fixed file name stands in.
 */
#include "cli/program_path.h"

#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace host {

std::filesystem::path programFile() {
#if defined(_WIN32)
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return std::filesystem::path(std::wstring(buffer, n));
#else
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() / "zanquil-host" : self;
#endif
}

std::filesystem::path programDirectory() {
    return programFile().parent_path();
}

}  // namespace host
