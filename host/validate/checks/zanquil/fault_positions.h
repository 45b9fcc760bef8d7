#pragma once

#include <span>
#include <string>
#include <string_view>

namespace host::zanquil {

enum class Swallower { none, gate, ballGravity };

// Which part of a handler, if any, the contract lets swallow a fault raised by the host
// call at `position` of one hook run, given the operations that run made
// without a fault. Only two places may: the activation gate's steps 4-7
// (main sequence, its IsNull, the variable table, IsBool, GetBool) and the
// ball handler's step 4 (the gravity variable, its value, setting it). The
// decision goes by position in the run, not by name alone: getCvar in the
// gate's step 3 must pass, getCvar in the ball's step 4 is swallowed.
Swallower swallowerAt(std::string_view event, std::span<const std::string> operations,
                      std::size_t position);

}  // namespace host::zanquil
