#pragma once

#include "bakkesmod/plugin/pluginexports.h"
#include "loader/dynamic_library.h"

namespace host {

// Reads and checks a module's description record. Throws LoadError.
const BakkesMod::Plugin::PluginInfo& readRecord(const DynamicLibrary& library);

}  // namespace host
