#include "loader/opened_module.h"

#include "loader/memory_range.h"
#include "loader/module_record.h"
#include "pluginsdk/quoted.h"

namespace host {

OpenedModule::OpenedModule(const std::filesystem::path& module)
    : library_(module), record_(readRecord(library_)) {}

std::uintptr_t OpenedModule::getPluginAddress() const {
    std::uintptr_t address = 0;
    step("getPlugin", [&] { address = record_.getPlugin(); });
    return address;
}

OpenedModule::Handle* OpenedModule::handleAt(std::uintptr_t address) const {
    auto* handle = reinterpret_cast<Handle*>(address);
    if (handle && !liesWithin(library_.readableRanges(), handle, sizeof *handle)) {
        throw LoadError(shownWhole(library_.path().string()) +
                        ": getPlugin gave an address outside the module's memory");
    }
    return handle;
}

}  // namespace host
