#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bakkesmod/sdk_api.h"

// What a mistyped name most likely meant, for every message that refuses a
// name: commands, console variables, subcommands, host operations, checks.
namespace host {

// The candidates `name` most likely meant, all equally close; empty when
// none is close enough to be a slip. A name that starts candidates (case
// aside) was cut short: it meant those, in the order given. Otherwise a
// name within about a third of its letters of edits (case aside, two
// letters swapped one edit) is close. A "Class::operation" name counts its
// operation most: the right operation in the wrong class, or in none, is
// one edit away.
SDK_API std::vector<std::string> nearestNames(std::string_view name,
                                              std::span<const std::string_view> candidates);

// "did you mean A or B?" for the nearest candidates, or "" when none is near.
SDK_API std::string didYouMean(std::string_view name, std::span<const std::string_view> candidates);
SDK_API std::string didYouMean(std::string_view name, std::span<const char* const> candidates);

// "A", "A or B", "A, B or C".
SDK_API std::string eitherOf(const std::vector<std::string>& names);

}  // namespace host
