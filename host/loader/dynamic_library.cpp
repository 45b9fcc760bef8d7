#include "dynamic_library.h"

#include <utility>

#include "module_file_check.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace host {

#if defined(_WIN32)
namespace {

std::string lastError() {
    char* text = nullptr;
    const DWORD code = GetLastError();
    FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = text ? text : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

}  // namespace
#endif

DynamicLibrary::DynamicLibrary(const std::filesystem::path& path) : path_(path) {
    checkModuleFile(path);
    std::error_code ec;
    // Absolute, so that the loader opens this very file and does not search
    // its own library path for a bare name.
    const std::filesystem::path file = std::filesystem::absolute(path, ec);
#if defined(_WIN32)
    handle_ = LoadLibraryW(file.wstring().c_str());
    if (!handle_) throw LoadError(path.string() + ": not a loadable module: " + lastError());
#else
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw LoadError(path.string() + ": not a loadable module: " + dlerror());
#endif
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, nullptr)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() {
    close();
}

void* DynamicLibrary::symbol(const char* name) const {
    if (!handle_) return nullptr;
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
    return dlsym(handle_, name);
#endif
}

bool DynamicLibrary::contains(const void* address) const {
    if (!handle_ || !address) return false;
#if defined(_WIN32)
    HMODULE owner = nullptr;
    const DWORD flags =
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    return GetModuleHandleExW(flags, static_cast<LPCWSTR>(address), &owner) &&
           owner == static_cast<HMODULE>(handle_);
#else
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return false;
    // The object that maps the address, opened again only if already loaded.
    void* owner = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (!owner) return false;
    const bool same = owner == handle_;
    dlclose(owner);
    return same;
#endif
}

void DynamicLibrary::close() {
    if (!handle_) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
#else
    dlclose(std::exchange(handle_, nullptr));
#endif
}

}  // namespace host
