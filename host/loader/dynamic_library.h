#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "loader/memory_range.h"

namespace host {

// A module that could not be loaded; what() names the file and the reason.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What play, the console and validate say of a refused module: "cannot load
// module " and what() or the reason.
inline std::string cannotLoadLine(const std::string& what) {
    return "cannot load module " + what;
}

// An open module file, closed when the object goes.
class DynamicLibrary {
public:
    // Throws LoadError when the file is missing, is cut short (see
    // checkModuleFile) or is no loadable module.
    explicit DynamicLibrary(const std::filesystem::path& path);
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    ~DynamicLibrary();

    // The address of an exported symbol, or nullptr.
    void* symbol(const char* name) const;
    // This module's own memory that may be read, as the system loader mapped
    // it: its loaded segments (sections of the image on Windows) that are
    // readable, in no particular order. Empty when the module is closed.
    const std::vector<MemoryRange>& readableRanges() const;
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    const std::filesystem::path& path() const { return path_; }

private:
    // The system loader's part, one file per system (_posix, _windows).
    static void* openFile(const std::filesystem::path& file);
    static std::string openError();  // why the openFile just made failed
    static void* findSymbol(void* handle, const char* name);
    static std::vector<MemoryRange> mappedRanges(void* handle);
    static void closeHandle(void* handle);

    std::filesystem::path path_;
    void* handle_ = nullptr;
    // Asked of the loader once: the image stays where it was mapped while
    // the handle is open, and every plugin object taken is checked against it.
    std::vector<MemoryRange> readable_;
};

}  // namespace host
