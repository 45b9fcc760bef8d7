/*
 * Reads a module's version numbers through the Win32 version API and hands them back as text. Each
 * step that fails returns early with its reason in the error field, leaving both version strings
 * empty. On other platforms the function opens nothing and only notes that the question does not
 * apply.
 */
#include "version_resource.h"

#if defined(_WIN32)
#include <windows.h>

#include <vector>
#endif

namespace host::validate {

#if defined(_WIN32)

namespace {

std::string dotted(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
           std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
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
    // The query points this into the data buffer and copies nothing, so both strings must be built
    // before the buffer goes.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO)) {
        out.error = "has no fixed part";
        return out;
    }
    out.fileVersion = dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    out.productVersion = dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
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
