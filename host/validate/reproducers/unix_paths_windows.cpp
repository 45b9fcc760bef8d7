#include "validate/reproducers/unix_paths.h"

#include <cstdlib>
#include <memory>

#include <windows.h>

namespace host::validate {

namespace {

// Wine's own export, absent from Windows: the Unix name of a Windows path,
// in memory of the process heap.
using UnixFileName = char* (*)(const wchar_t*);

UnixFileName unixFileName() {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return nullptr;
    const auto proc = GetProcAddress(kernel, "wine_get_unix_file_name");
    // Through a function type that takes nothing, which any other may be cast from.
    return reinterpret_cast<UnixFileName>(reinterpret_cast<void (*)()>(proc));
}

struct HeapFreeing {
    void operator()(char* text) const { HeapFree(GetProcessHeap(), 0, text); }
};

}  // namespace

std::optional<std::string> wineLauncher() {
    if (!unixFileName()) return std::nullopt;
    const char* launcher = std::getenv("ZANQUIL_WINE_RUN");
    if (!launcher || !*launcher) return std::nullopt;
    return std::string(launcher);
}

std::optional<std::string> unixPathUnderWine(const std::filesystem::path& path) {
    const UnixFileName toUnix = unixFileName();
    if (!toUnix) return std::nullopt;
    const std::unique_ptr<char, HeapFreeing> name(toUnix(path.wstring().c_str()));
    if (!name) return std::nullopt;
    return std::string(name.get());
}

}  // namespace host::validate
