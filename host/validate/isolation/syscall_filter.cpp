// Reading a refused call's record, alike on every platform.
#include "validate/isolation/syscall_filter.h"

namespace host::validate {

std::optional<std::string> refusedCall(std::string_view told) {
    const std::size_t at = told.find(kRefusedMarker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view call = told.substr(at + kRefusedMarker.size());
    call = call.substr(0, call.find('\n'));
    // A record is one short line; anything longer is none of the filter's.
    constexpr std::size_t kLongest = 200;
    return std::string(call.substr(0, kLongest));
}

}  // namespace host::validate
