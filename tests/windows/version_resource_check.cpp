// version_resource_check MODULE: reads MODULE's version resource back through
// the Windows API and checks it against the version text of the module's
// description record, read through the host's loader. Prints one line per
// mismatch; exit status 0 when all agree, 1 on a mismatch, 2 when the module
// or its resource cannot be read.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dynamic_library.h"
#include "plugin_loader.h"

namespace {

constexpr int kMismatch = 1;
constexpr int kUnreadable = 2;

// The version resource of one file, as the Windows API gives it.
class VersionInfo {
public:
    explicit VersionInfo(const std::filesystem::path& file) {
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(file.wstring().c_str(), &ignored);
        if (size == 0) return;
        data_.resize(size);
        if (!GetFileVersionInfoW(file.wstring().c_str(), 0, size, data_.data())) data_.clear();
    }

    bool present() const { return !data_.empty(); }

    const VS_FIXEDFILEINFO* fixed() const {
        const auto* info = static_cast<const VS_FIXEDFILEINFO*>(query(L"\\"));
        return info && info->dwSignature == VS_FFI_SIGNATURE ? info : nullptr;
    }

    // A value of the string table of the resource's first translation.
    std::optional<std::string> text(const std::string& name) const {
        struct Translation {
            WORD language;
            WORD codePage;
        };
        const auto* translation =
            static_cast<const Translation*>(query(L"\\VarFileInfo\\Translation"));
        if (!translation) return std::nullopt;
        wchar_t key[128];
        std::swprintf(key, 128, L"\\StringFileInfo\\%04x%04x\\%hs", translation->language,
                      translation->codePage, name.c_str());
        const auto* value = static_cast<const wchar_t*>(query(key));
        if (!value) return std::nullopt;
        std::string narrow;
        for (const wchar_t* c = value; *c; ++c) narrow.push_back(*c < 128 ? char(*c) : '?');
        return narrow;
    }

private:
    const void* query(const wchar_t* path) const {
        void* value = nullptr;
        UINT length = 0;
        if (data_.empty() ||
            !VerQueryValueW(const_cast<unsigned char*>(data_.data()), path, &value, &length) ||
            length == 0)
            return nullptr;
        return value;
    }

    std::vector<unsigned char> data_;
};

// "a.b.c.d" from the two halves of a fixed-part version.
std::string dotted(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
           std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: version_resource_check MODULE\n");
        return kUnreadable;
    }
    const std::filesystem::path module = argv[1];
    const std::string moduleName = module.filename().string();

    std::string recordVersion;
    try {
        const host::DynamicLibrary library(module);
        recordVersion = host::readRecord(library).pluginVersion;
    } catch (const host::LoadError& e) {
        std::fprintf(stderr, "cannot read the description record: %s\n", e.what());
        return kUnreadable;
    }

    const VersionInfo info(module);
    if (!info.present()) {
        std::fprintf(stderr, "%s: no version resource (GetFileVersionInfo failed, error %lu)\n",
                     module.string().c_str(), GetLastError());
        return kUnreadable;
    }

    int status = 0;
    const auto expect = [&](const std::string& what, const std::optional<std::string>& actual,
                            const std::string& wanted) {
        if (actual == wanted) return;
        std::printf("%s: %s is \"%s\", expected \"%s\"\n", moduleName.c_str(), what.c_str(),
                    actual ? actual->c_str() : "(missing)", wanted.c_str());
        status = kMismatch;
    };

    const VS_FIXEDFILEINFO* fixed = info.fixed();
    expect("fixed file version",
           fixed ? std::optional(dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS))
                 : std::nullopt,
           recordVersion);
    expect("fixed product version",
           fixed ? std::optional(dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS))
                 : std::nullopt,
           recordVersion);
    expect("FileVersion", info.text("FileVersion"), recordVersion);
    expect("ProductVersion", info.text("ProductVersion"), recordVersion);
    expect("InternalName", info.text("InternalName"), "ZanquilPlugin.dll");
    expect("OriginalFilename", info.text("OriginalFilename"), "ZanquilPlugin.dll");
    if (status == 0)
        std::printf("%s: version resource and record agree on %s\n", moduleName.c_str(),
                    recordVersion.c_str());
    return status;
}
