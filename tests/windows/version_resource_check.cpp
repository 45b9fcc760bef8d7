// version_resource_check MODULE: reads MODULE's version resource back through
// the Windows API and checks it against the version text of the module's
// description record, read through the host's loader. Prints one line per
// mismatch; exit status 0 when all agree, 1 on a mismatch, 2 when the module
// or its resource cannot be read.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "loader/dynamic_library.h"
#include "loader/plugin_loader.h"
#include "validate/checks/version_resource.h"

namespace {

constexpr int kMismatch = 1;
constexpr int kUnreadable = 2;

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

    const host::validate::VersionResource resource = host::validate::readVersionResource(module);
    if (!resource.applies || !resource.error.empty()) {
        std::fprintf(stderr, "%s: version resource: %s\n", module.string().c_str(),
                     resource.applies ? resource.error.c_str() : resource.note.c_str());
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
    const auto text = [&](const char* name) -> std::optional<std::string> {
        const auto it = resource.strings.find(name);
        if (it == resource.strings.end()) return std::nullopt;
        return it->second;
    };

    expect("fixed file version", resource.fileVersion, recordVersion);
    expect("fixed product version", resource.productVersion, recordVersion);
    expect("FileVersion", text("FileVersion"), recordVersion);
    expect("ProductVersion", text("ProductVersion"), recordVersion);
    expect("InternalName", text("InternalName"), "ZanquilPlugin.dll");
    expect("OriginalFilename", text("OriginalFilename"), "ZanquilPlugin.dll");
    if (status == 0)
        std::printf("%s: version resource and record agree on %s\n", moduleName.c_str(),
                    recordVersion.c_str());
    return status;
}
