/*
 * Finds which candidates a refused name probably meant and words the suggestion. nearestNames
 * first looks for candidates the name begins, and only without any does it compare operations by
 * edit distance, adding one for a differing class. didYouMean turns the result into a question,
 * with eitherOf joining the names.
 */
#include "pluginsdk/nearest_names.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>

namespace host {

namespace {

struct Parts {
    std::string_view type, operation;
};

Parts partsOf(std::string_view name) {
    const std::size_t at = name.find("::");
    // Without "::" the whole name counts as the operation and the type is empty.
    if (at == std::string_view::npos) return {{}, name};
    return {name.substr(0, at), name.substr(at + 2)};
}

char lower(char c) {
    // tolower is undefined for negative values other than EOF, which a plain char above 0x7F may
    // be.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// The edits from one word to the other (case aside; a letter added, taken
// away or changed, or two neighbours swapped) when they are at most
// `bound`; nothing beyond, so an endless word costs no more than its length
// check.
std::optional<std::size_t> distanceWithin(std::string_view a, std::string_view b,
                                          std::size_t bound) {
    // Each edit changes the length by at most one, so the difference in length is the least number
    // of edits possible.
    const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap > bound) return std::nullopt;
    const auto same = [&](std::size_t i, std::size_t j) { return lower(a[i]) == lower(b[j]); };
    // Three rows of the table: two back, the last, and this one.
    std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            row[j] =
                std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same(i - 1, j - 1) ? 0 : 1)});
            // A swap of neighbours costs one edit on top of the row two back: "ab" against "ba"
            // gives 1 here, where two changed letters would give 2.
            if (i > 1 && j > 1 && same(i - 1, j - 2) && same(i - 2, j - 1))
                row[j] = std::min(row[j], before[j - 2] + 1);
        }
        // After both swaps `last` holds the row just filled, `before` the one ahead of it, and
        // `row` the oldest, free to be overwritten.
        std::swap(before, last);
        std::swap(last, row);
    }
    if (last[b.size()] > bound) return std::nullopt;
    return last[b.size()];
}

}  // namespace

std::vector<std::string> nearestNames(std::string_view name,
                                      std::span<const std::string_view> candidates) {
    // A name cut short meant one of the candidates it starts.
    std::vector<std::string> started;
    for (const std::string_view whole : candidates) {
        // The candidate must be longer than the name, so a full name in the wrong case is left to
        // the distance search. An empty name starts every candidate that is not empty.
        if (whole.size() > name.size() && sameIgnoringCase(whole.substr(0, name.size()), name))
            started.emplace_back(whole);
    }
    if (!started.empty()) return started;

    const Parts wanted = partsOf(name);
    std::vector<std::string> nearest;
    std::size_t best = 0;
    for (const std::string_view candidate : candidates) {
        if (name == candidate) continue;
        const Parts offered = partsOf(candidate);
        // A third of the offered operation's letters, but at least one: "IsInGame" has 8 and
        // allows 2 edits, a two-letter operation allows 1.
        const std::size_t bound = std::max<std::size_t>(1, offered.operation.size() / 3);
        const auto distance = distanceWithin(wanted.operation, offered.operation, bound);
        if (!distance) continue;
        // "ServerWrapper::IsInGame" against "GameWrapper::IsInGame" is 0 edits plus 1 for the
        // class. The extra one is added after the bound was applied, so it never rules a candidate
        // out.
        const std::size_t steps = *distance + (sameIgnoringCase(wanted.type, offered.type) ? 0 : 1);
        // A closer candidate discards those gathered so far; equal ones are kept in the order
        // given.
        if (nearest.empty() || steps < best) {
            nearest.clear();
            best = steps;
        }
        if (steps == best) nearest.emplace_back(candidate);
    }
    return nearest;
}

std::string didYouMean(std::string_view name, std::span<const std::string_view> candidates) {
    const std::vector<std::string> nearest = nearestNames(name, candidates);
    return nearest.empty() ? "" : "did you mean " + eitherOf(nearest) + "?";
}

std::string didYouMean(std::string_view name, std::span<const char* const> candidates) {
    const std::vector<std::string_view> views(candidates.begin(), candidates.end());
    return didYouMean(name, views);
}

std::string eitherOf(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Only the last name is joined with " or ": for three names, the second follows ", " and
        // the third " or ".
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace host
