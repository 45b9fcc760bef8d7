#include <optional>

#include "ZanquilPlugin.h"
#include "cvars.h"

namespace {

constexpr const char* kMarker = "GameInfo_Pirravel";

// Whether the main sequence holds the marker as a bool that is true.
bool MapIsMarked(GameWrapper& game) {
    SequenceWrapper sequence = game.GetMainSequence();
    if (sequence.IsNull()) return false;
    // The table goes as soon as the marker is copied out of it.
    std::optional<SequenceVariableWrapper> marker =
        [&]() -> std::optional<SequenceVariableWrapper> {
        auto table = sequence.GetAllSequenceVariables(false);
        auto entry = table.find(kMarker);
        if (entry == table.end()) return std::nullopt;
        return entry->second;
    }();
    return marker && marker->IsBool() && marker->GetBool();
}

}  // namespace

bool ZanquilPlugin::IsInactive() {
    if (!gameWrapper->IsInGame()) return true;
    if (gameWrapper->IsInOnlineGame()) return true;
    if (!cvarManager->getCvar(cvars::kEnable).getBoolValue()) return true;
    // A map the gate cannot read is not a marked map.
    try {
        return !MapIsMarked(*gameWrapper);
    } catch (...) {
        return true;
    }
}
