#include "loader/dynamic_library.h"

#include <utility>

#include "loader/module_file_check.h"
#include "pluginsdk/quoted.h"

namespace host {

DynamicLibrary::DynamicLibrary(const std::filesystem::path& path) : path_(path) {
    checkModuleFile(path);
    std::error_code ec;
    // Absolute, so that the loader opens this very file and does not search
    // its own library path for a bare name.
    handle_ = openFile(std::filesystem::absolute(path, ec));
    if (!handle_) {
        // Asked at once, before anything else can overwrite the reason.
        const std::string reason = openError();
        throw LoadError(shownWhole(path.string()) +
                        ": not a loadable module: " + shownWhole(reason));
    }
    readable_ = mappedRanges(handle_);
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, nullptr)),
      readable_(std::exchange(other.readable_, {})) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, nullptr);
        readable_ = std::exchange(other.readable_, {});
    }
    return *this;
}

DynamicLibrary::~DynamicLibrary() {
    close();
}

void* DynamicLibrary::symbol(const char* name) const {
    return handle_ ? findSymbol(handle_, name) : nullptr;
}

const std::vector<MemoryRange>& DynamicLibrary::readableRanges() const {
    return readable_;
}

void DynamicLibrary::close() {
    readable_.clear();
    if (handle_) closeHandle(std::exchange(handle_, nullptr));
}

}  // namespace host
