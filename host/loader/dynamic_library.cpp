/*
 * Opens a module file through the system loader and answers questions about it: where an exported
 * symbol lies and which of its mapped memory may be read. The constructor checks the file first,
 * then stores the loader's handle, on which the lookups work. A null handle means closed, and
 * lookups then give nullptr or an empty list. Addresses obtained here hold only until close, which
 * the destructor and move assignment also call.
 */
#include "dynamic_library.h"

#include <utility>

#include "module_file_check.h"
#include "quoted.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace host {

#if defined(_WIN32)
namespace {

std::string lastError() {
    char* text = nullptr;
    // Read before FormatMessageA, which can set the thread's error code itself.
    const DWORD code = GetLastError();
    FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // A code without a system text leaves the pointer null, giving for instance "error 193";
    // LocalFree accepts null.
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
    if (!handle_)
        throw LoadError(shownWhole(path.string()) +
                        ": not a loadable module: " + shownWhole(lastError()));
#else
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the module's symbols from resolving references in modules loaded later.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw LoadError(shownWhole(path.string()) +
                        ": not a loadable module: " + shownWhole(dlerror()));
#endif
}

// The source is left with a null handle, so its destructor does not release the same module again.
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

#if defined(_WIN32)
std::vector<MemoryRange> DynamicLibrary::readableRanges() const {
    std::vector<MemoryRange> ranges;
    if (!handle_) return ranges;
    // The image's headers, mapped and checked by the system loader.
    const auto base = reinterpret_cast<std::uintptr_t>(handle_);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (!(section->Characteristics & IMAGE_SCN_MEM_READ)) continue;
        const DWORD size =
            section->Misc.VirtualSize != 0 ? section->Misc.VirtualSize : section->SizeOfRawData;
        // VirtualAddress counts from the image base: base 0x10000, address 0x1000 and size 0x200
        // give [0x11000, 0x11200).
        const std::uintptr_t begin = base + section->VirtualAddress;
        if (size > 0) ranges.push_back({begin, begin + size});
    }
    return ranges;
}
#else
namespace {

struct SegmentSearch {
    const link_map* module;
    std::vector<MemoryRange> ranges;
};

int collectSegments(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<SegmentSearch*>(data);
    const char* name = info->dlpi_name ? info->dlpi_name : "";
    // Load addresses can coincide, as 0 does for objects linked at fixed addresses, so the name
    // must match too. Returning 0 moves on to the next object, 1 ends the walk.
    if (info->dlpi_addr != search.module->l_addr || std::strcmp(name, search.module->l_name) != 0)
        return 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_R) || segment.p_memsz == 0)
            continue;
        // The length is p_memsz, not p_filesz, so that zero-filled data with no bytes in the file
        // counts as well.
        const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        search.ranges.push_back({begin, begin + segment.p_memsz});
    }
    return 1;
}

}  // namespace

std::vector<MemoryRange> DynamicLibrary::readableRanges() const {
    link_map* module = nullptr;
    if (!handle_ || dlinfo(handle_, RTLD_DI_LINKMAP, &module) != 0 || !module) return {};
    SegmentSearch search{module, {}};
    dl_iterate_phdr(collectSegments, &search);
    return std::move(search.ranges);
}
#endif

// The handle is cleared before the system call, so a second close returns early.
void DynamicLibrary::close() {
    if (!handle_) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(std::exchange(handle_, nullptr)));
#else
    dlclose(std::exchange(handle_, nullptr));
#endif
}

}  // namespace host
