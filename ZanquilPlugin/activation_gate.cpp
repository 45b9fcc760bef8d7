#include <optional>

#include "ZanquilPlugin.h"
#include "cvars.h"

namespace {

constexpr const char* kMarker = "GameInfo_Pirravel";

// The marker copied out of the sequence's table, which goes on return.
std::optional<SequenceVariableWrapper> FindMarker(SequenceWrapper& sequence) {
    auto table = sequence.GetAllSequenceVariables(false);
    auto entry = table.find(kMarker);
    if (entry == table.end()) return std::nullopt;
    return entry->second;
}

// Whether the main sequence holds the marker as a bool that is true.
bool MapIsMarked(GameWrapper& game) {
    SequenceWrapper sequence = game.GetMainSequence();
    if (sequence.IsNull()) return false;
    std::optional<SequenceVariableWrapper> marker = FindMarker(sequence);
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
