#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Sequences of scenario commands that exercise the rules: goals for either
// side, repeated notifications, match starts, spawns, settings (bounded or
// not, in range or not), gate inputs, fewer teams, players, injected faults,
// now and then scores at the ends of their range.
// A step is one line of the scenario language, so any sequence can be
// replayed with zanquil-host.
namespace model {

using Sequence = std::vector<std::string>;

// `length` steps drawn from a pseudo-random generator with this seed; the
// same seed gives the same sequence on every machine.
Sequence randomSequence(std::uint64_t seed, std::size_t length);

// The steps that the bytes spell, choices taken one byte at a time; ends
// when the bytes do or at `maxLength` steps.
Sequence sequenceFromBytes(std::span<const std::uint8_t> bytes, std::size_t maxLength);

// The steps as scenario text, one a line.
std::string scenarioText(const Sequence& steps);

}  // namespace model
