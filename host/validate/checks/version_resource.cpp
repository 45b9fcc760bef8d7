/*
 * Reads a Windows module's version resource through the system's version calls: one buffer is
 * sized and filled, then queried for the fixed part and after it for named strings. The queries
 * return pointers into that buffer, so what they find is copied into the result while the buffer
 * lives. A failure before the strings sets an error and ends the read; a string not found is just
 * left out. On other systems a note is set instead.
 */
#include "validate/checks/version_resource.h"

#if defined(_WIN32)
#include <windows.h>

#include <cwchar>
#include <vector>
#endif

namespace host::validate {

#if defined(_WIN32)

namespace {

constexpr const char* kStringNames[] = {"FileDescription",  "FileVersion", "InternalName",
                                        "OriginalFilename", "ProductName", "ProductVersion"};

std::string dotted(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
           std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
}

// The value at `path` in the resource's data, or nullptr.
const void* query(std::vector<char>& data, const wchar_t* path) {
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), path, &value, &length) || length == 0) return nullptr;
    return value;
}

void readStrings(std::vector<char>& data, std::map<std::string, std::string>& out) {
    struct Translation {
        WORD language;
        WORD codePage;
    };
    const auto* translation =
        static_cast<const Translation*>(query(data, L"\\VarFileInfo\\Translation"));
    if (!translation) return;
    for (const char* name : kStringNames) {
        wchar_t key[128];
        // Language and code page are four hex digits each, padded with zeros: 0x0409 and 0x04b0
        // make the table name 040904b0.
        std::swprintf(key, 128, L"\\StringFileInfo\\%04x%04x\\%hs", translation->language,
                      translation->codePage, name);
        const auto* value = static_cast<const wchar_t*>(query(data, key));
        if (!value) continue;
        std::string narrow;
        // Each UTF-16 unit outside ASCII becomes one '?', so a surrogate pair gives two.
        for (const wchar_t* c = value; *c; ++c) narrow.push_back(*c < 128 ? char(*c) : '?');
        out[name] = narrow;
    }
}

}  // namespace

VersionResource readVersionResource(const std::filesystem::path& module) {
    VersionResource out;
    out.applies = true;
    const std::wstring file = module.wstring();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) {
        out.error = "the module has none (error " + std::to_string(GetLastError()) + ")";
        return out;
    }
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) {
        out.error = "cannot be read (error " + std::to_string(GetLastError()) + ")";
        return out;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != VS_FFI_SIGNATURE) {
        out.error = "has no fixed part";
        return out;
    }
    out.fileVersion = dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    out.productVersion = dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    readStrings(data, out.strings);
    return out;
}

#else

VersionResource readVersionResource(const std::filesystem::path&) {
    VersionResource out;
    out.note = "does not apply to a module of this platform";
    return out;
}

#endif

}  // namespace host::validate
