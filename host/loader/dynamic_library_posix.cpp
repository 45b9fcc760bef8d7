// The system loader's part on Linux: dlopen and the loaded segments.
#include "loader/dynamic_library.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace host {

namespace {

struct SegmentSearch {
    const link_map* module;
    std::vector<MemoryRange> ranges;
};

int collectSegments(dl_phdr_info* info, std::size_t, void* data) {
    auto& search = *static_cast<SegmentSearch*>(data);
    const char* name = info->dlpi_name ? info->dlpi_name : "";
    // The loader calls this for each loaded object; load address and name must both match the link
    // map's, and 0 moves on to the next object.
    if (info->dlpi_addr != search.module->l_addr || std::strcmp(name, search.module->l_name) != 0)
        return 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_R) || segment.p_memsz == 0)
            continue;
        // Segment addresses are relative to the load address: 0x70000 with p_vaddr 0x1000 and
        // p_memsz 0x200 gives [0x71000, 0x71200). The size in memory also covers zero-filled data
        // that the file doesn't hold.
        const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        search.ranges.push_back({begin, begin + segment.p_memsz});
    }
    return 1;
}

}  // namespace

void* DynamicLibrary::openFile(const std::filesystem::path& file) {
    // RTLD_NOW makes an unresolved symbol fail here rather than at a later call; RTLD_LOCAL keeps
    // the module's symbols from resolving those of modules loaded later.
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

std::string DynamicLibrary::openError() {
    // dlerror clears the message as it gives it and is null without a failure, so this is for one
    // call straight after a failed openFile.
    return dlerror();
}

void* DynamicLibrary::findSymbol(void* handle, const char* name) {
    return dlsym(handle, name);
}

std::vector<MemoryRange> DynamicLibrary::mappedRanges(void* handle) {
    link_map* module = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &module) != 0 || !module) return {};
    SegmentSearch search{module, {}};
    dl_iterate_phdr(collectSegments, &search);
    return std::move(search.ranges);
}

void DynamicLibrary::closeHandle(void* handle) {
    dlclose(handle);
}

}  // namespace host
