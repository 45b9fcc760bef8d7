// The system loader's part on Windows: LoadLibrary and the image's sections.
#include "loader/dynamic_library.h"

#include <windows.h>

namespace host {

void* DynamicLibrary::openFile(const std::filesystem::path& file) {
    return LoadLibraryW(file.wstring().c_str());
}

std::string DynamicLibrary::openError() {
    char* text = nullptr;
    // Taken before FormatMessageA, which may replace the thread's last error.
    const DWORD code = GetLastError();
    FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // The text stays null when the system has no message for the code; the number then stands in,
    // as in "error 1234".
    std::string message = text ? text : "error " + std::to_string(code);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER leaves the buffer to the caller; LocalFree accepts null.
    LocalFree(text);
    // System messages usually end with a line break, which would split the LoadError text built
    // from this.
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

void* DynamicLibrary::findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

std::vector<MemoryRange> DynamicLibrary::mappedRanges(void* handle) {
    std::vector<MemoryRange> ranges;
    // The image's headers, mapped and checked by the system loader.
    const auto base = reinterpret_cast<std::uintptr_t>(handle);
    // A module's handle is the address its image is mapped at, so the DOS header lies there and
    // e_lfanew is the offset from it to the NT headers.
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        if (!(section->Characteristics & IMAGE_SCN_MEM_READ)) continue;
        const DWORD size =
            section->Misc.VirtualSize != 0 ? section->Misc.VirtualSize : section->SizeOfRawData;
        // VirtualAddress is an offset from the base: base 0x400000, offset 0x1000 and size 0x234
        // give [0x401000, 0x401234).
        const std::uintptr_t begin = base + section->VirtualAddress;
        if (size > 0) ranges.push_back({begin, begin + size});
    }
    return ranges;
}

void DynamicLibrary::closeHandle(void* handle) {
    FreeLibrary(static_cast<HMODULE>(handle));
}

}  // namespace host
