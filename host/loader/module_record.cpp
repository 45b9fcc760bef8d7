#include "loader/module_record.h"

#include <string>
#include <utility>
#include <vector>

#include "loader/memory_range.h"
#include "pluginsdk/quoted.h"

namespace host {

using BakkesMod::Plugin::PluginInfo;

namespace {

// Longer than any path or name a record carries; a text without its zero
// within this many bytes is taken for garbage.
constexpr std::size_t kMaxRecordText = 4096;

}  // namespace

const PluginInfo& readRecord(const DynamicLibrary& library) {
    const std::string file = shownWhole(library.path().string());
    const auto* record = static_cast<const PluginInfo*>(library.symbol("exports"));
    if (!record) throw LoadError(file + ": no 'exports' record");
    // Nothing of the record is read before it is known to be there: a
    // hostile module may point anywhere.
    const std::vector<MemoryRange>& readable = library.readableRanges();
    if (!liesWithin(readable, record, sizeof(PluginInfo)))
        throw LoadError(file +
                        ": the 'exports' record does not lie in the module's readable memory");
    if (record->apiBuildVersion != BakkesMod::Plugin::kInterfaceVersion) {
        throw LoadError(file + ": interface version " + std::to_string(record->apiBuildVersion) +
                        ", expected " + std::to_string(BakkesMod::Plugin::kInterfaceVersion));
    }
    if (record->pluginType != BakkesMod::Plugin::kPluginType) {
        throw LoadError(file + ": plugin type " + std::to_string(record->pluginType) +
                        ", expected " + std::to_string(BakkesMod::Plugin::kPluginType));
    }
    const std::pair<const char*, const char*> texts[] = {
        {"source path", record->fileName},
        {"class name", record->className},
        {"display name", record->pluginName},
        {"version", record->pluginVersion},
    };
    for (const auto& [what, text] : texts) {
        if (!text) throw LoadError(file + ": the 'exports' record has no " + what + " text");
        if (!textWithin(readable, text, kMaxRecordText)) {
            throw LoadError(file + ": the 'exports' record's " + what +
                            " is not a zero-terminated text of the module");
        }
        if (text[0] == '\0')
            throw LoadError(file + ": the 'exports' record's " + what + " is empty");
    }
    const std::pair<const char*, const void*> slots[] = {
        {"getPlugin", reinterpret_cast<const void*>(record->getPlugin)},
        {"deleteMe", reinterpret_cast<const void*>(record->deleteMe)},
    };
    for (const auto& [name, slot] : slots) {
        const void* exported = library.symbol(name);
        if (!exported) throw LoadError(file + ": no exported '" + name + "'");
        if (slot != exported) {
            throw LoadError(file + ": the 'exports' record's " + name +
                            " slot is not the exported '" + name + "'");
        }
    }
    return *record;
}

}  // namespace host
