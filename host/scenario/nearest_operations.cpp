/*
 * Finds which known operations a mistyped name could have meant and joins such names into a
 * phrase. Operations that the name begins win outright; only when there are none does the search
 * turn to edit distance, taken on the operation's own name, plus one step for a class that
 * differs. Candidates tied for the fewest steps come back in the order given.
 */
#include "nearest_operations.h"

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
    // A name without "::" gets an empty class, which differs from any named one and so costs the
    // one step.
    const std::size_t at = name.find("::");
    if (at == std::string_view::npos) return {{}, name};
    return {name.substr(0, at), name.substr(at + 2)};
}

char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

// Levenshtein distance, case aside, when it is at most `bound`; nothing
// beyond, so an endless word costs no more than its length check.
std::optional<std::size_t> distanceWithin(std::string_view a, std::string_view b,
                                          std::size_t bound) {
    // An edit changes the length by at most one, so the distance is never below this gap.
    const std::size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    if (gap > bound) return std::nullopt;
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // One row serves for the whole table: until it is overwritten, row[j] holds the value
            // for one letter of `a` fewer, which the next column needs as its diagonal.
            const std::size_t above = row[j];
            const std::size_t replace = diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, replace});
            diagonal = above;
        }
    }
    if (row[b.size()] > bound) return std::nullopt;
    return row[b.size()];
}

}  // namespace

std::vector<std::string> nearestOperations(std::string_view name,
                                           std::span<const char* const> operations) {
    // A name cut short meant one of the operations it starts.
    std::vector<std::string> started;
    for (const char* candidate : operations) {
        const std::string_view whole(candidate);
        // Strictly longer, so a complete name is not its own completion. An empty name begins
        // every operation and brings them all back.
        if (whole.size() > name.size() && sameIgnoringCase(whole.substr(0, name.size()), name))
            started.emplace_back(candidate);
    }
    if (!started.empty()) return started;

    const Parts wanted = partsOf(name);
    std::vector<std::string> nearest;
    std::size_t best = 0;
    for (const char* candidate : operations) {
        if (name == candidate) continue;
        const Parts offered = partsOf(candidate);
        // The seven letters of GetBall allow two edits, a name of three only one. The class step
        // is added after this bound.
        const std::size_t bound = std::max<std::size_t>(1, offered.operation.size() / 3);
        const auto distance = distanceWithin(wanted.operation, offered.operation, bound);
        if (!distance) continue;
        const std::size_t steps = *distance + (sameIgnoringCase(wanted.type, offered.type) ? 0 : 1);
        if (nearest.empty() || steps < best) {
            nearest.clear();
            best = steps;
        }
        if (steps == best) nearest.emplace_back(candidate);
    }
    return nearest;
}

std::string eitherOf(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Of three names, the second follows a comma and the last follows "or".
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

}  // namespace host
