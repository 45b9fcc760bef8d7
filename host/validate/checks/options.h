#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string_view>

// What the checks of `zanquil-host validate` are run with, and the one list
// of those options that the command line, the child's request and the
// reports read.
namespace host::validate {

// The bounds of `rules`' --depth; past the largest a run would take days.
inline constexpr int kDefaultDepth = 4;
inline constexpr int kMaxDepth = 6;

struct Options {
    std::filesystem::path module;
    int cycles = 100;
    unsigned seed = 1;
    // The one timed check; sanitizers and valgrind need a looser bound.
    double loadTimeLimitMs = 100;
    // How long a check's child process may run before it is killed.
    double checkTimeoutSeconds = 60;
    // How much memory a check's processes may use together before they are
    // killed.
    std::size_t checkMemoryMib = 1024;
    // The longest sequence of commands `rules` plays.
    int depth = kDefaultDepth;
    // The most processor time a handler may use in `threads`, its thread's own.
    double handlerLimitMs = 2;
    // Whether a long check shows its progress on the terminal.
    bool progress = false;
    // Set by the validator for a check it plays in shards (checks/shards.h):
    // which shard this process plays, of how many.
    unsigned shard = 0;
    unsigned shards = 1;
    // Where in its order the check starts: set to play a shard's failure
    // again, alone, for its reproducer.
    std::uint64_t firstPosition = 0;

    bool operator==(const Options&) const = default;
};

// Where validate's --help lists an option: with what the checks load and
// play, with how they run and print, with the bounds on them, with which
// checks run, how many at once and the reports, or nowhere, for one the
// command line does not take.
enum class OptionGroup { checked, running, limits, choosing, none };

// What the command line lets a number be: a whole number from `lo` to
// `hi` (in plain decimal digits only, when `digitsOnly`), or any finite
// number above zero. A path, a flag or a list of names has none.
struct Bound {
    enum class Kind { none, wholeNumber, positiveFinite };
    Kind kind = Kind::none;
    unsigned long long lo = 0;
    unsigned long long hi = 0;
    bool digitsOnly = false;
};
inline constexpr Bound wholeNumberFrom(unsigned long long lo, unsigned long long hi) {
    return {Bound::Kind::wholeNumber, lo, hi};
}
inline constexpr Bound decimalFrom(unsigned long long lo, unsigned long long hi) {
    return {Bound::Kind::wholeNumber, lo, hi, true};
}
inline constexpr Bound kPositiveFinite{Bound::Kind::positiveFinite};

// One option: its name on the command line, in the request and in the
// reports; its --help text, what its value may be and, when not its
// type's, the word for its value.
struct OptionField {
    std::string_view name;
    OptionGroup group;
    std::string_view help;
    Bound bound = {};
    std::string_view valueName = {};
    // Whether the reports list it among the options.
    bool reported = true;
};

// Every option, in the order the request carries them; the reports and
// --help keep that order within what they list. A visit is given the field
// and the option's member of `options`.
template <typename AnyOptions, typename Visit>
void forEachOption(AnyOptions& options, Visit&& visit) {
    using enum OptionGroup;
    constexpr unsigned long long kMostInt = std::numeric_limits<int>::max();
    // The reports give the module apart from the options, as what they
    // are about.
    visit(OptionField{"module", checked, "the plugin module to check", {}, "PATH", false},
          options.module);
    visit(OptionField{"cycles", checked, "load-play-unload cycles of 'cycles'",
                      wholeNumberFrom(1, kMostInt)},
          options.cycles);
    visit(OptionField{"seed", checked, "seed of the matches 'cycles' plays",
                      decimalFrom(0, std::numeric_limits<unsigned>::max())},
          options.seed);
    visit(OptionField{"load-time-limit", limits,
                      "bound of 'load-time' in ms, looser under sanitizers or valgrind",
                      kPositiveFinite},
          options.loadTimeLimitMs);
    visit(OptionField{"check-timeout", limits,
                      "seconds a check's process may run before it is killed", kPositiveFinite},
          options.checkTimeoutSeconds);
    visit(OptionField{"check-memory", limits,
                      "MiB a check's processes may use together before they are killed",
                      wholeNumberFrom(16, kMostInt)},
          options.checkMemoryMib);
    visit(OptionField{"depth", checked, "the longest sequence of commands 'rules' plays",
                      wholeNumberFrom(1, kMaxDepth)},
          options.depth);
    visit(OptionField{"handler-limit", limits,
                      "bound of a handler's processor time in 'threads', in ms", kPositiveFinite},
          options.handlerLimitMs);
    // Taken from whether standard error is a terminal; it changes what the
    // terminal shows, not what is checked, so a report does not vary by it.
    visit(OptionField{"progress", none, "", {}, "", false}, options.progress);
    visit(OptionField{"shard", none, "", {}, "", false}, options.shard);
    visit(OptionField{"shards", none, "", {}, "", false}, options.shards);
    visit(OptionField{"first-position", none, "", {}, "", false}, options.firstPosition);
}

}  // namespace host::validate
