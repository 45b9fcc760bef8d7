#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The host operations ("Class::operation") a mistyped name most likely
// meant, all equally close; empty when none is close enough to be a slip.
// A name that starts operations (case aside) was cut short: it meant those,
// in the order given. Otherwise the operation's own name counts most: a
// right name in the wrong class, or with no class, is one step away, and a
// name within about a third of its letters of edits (case aside) is close.
std::vector<std::string> nearestOperations(std::string_view name,
                                           std::span<const char* const> operations);

// "A", "A or B", "A, B or C".
std::string eitherOf(const std::vector<std::string>& names);

}  // namespace host
