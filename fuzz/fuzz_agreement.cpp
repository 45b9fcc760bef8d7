// libFuzzer entry: the input's bytes choose a sequence of steps, which the
// module and the reference model must play alike, step by step.
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "loader/dynamic_library.h"
#include "model/agreement.h"
#include "model/sequence.h"

namespace {

// Enough for matches to be decided and faults to come due, short enough for
// many runs a second.
constexpr std::size_t kMostSteps = 400;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // libFuzzer keeps the coverage counters of every instrumented module it
    // has seen, so the module must never be unmapped while it runs: this
    // handle, held for the process's life, keeps the module open across the
    // host's own load and unload of each input.
    static std::optional<host::DynamicLibrary> pinned;
    try {
        pinned.emplace(ZANQUIL_MODULE_PATH);
    } catch (const host::LoadError& e) {
        std::fprintf(stderr, "zanquil_fuzz: %s\n", e.what());
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const model::Sequence steps = model::sequenceFromBytes({data, size}, kMostSteps);
    if (model::firstMismatch(steps, ZANQUIL_MODULE_PATH)) {
        const std::string report = model::describe("fuzz input", steps, ZANQUIL_MODULE_PATH);
        std::fprintf(stderr, "%s\n", report.c_str());
        std::abort();
    }
    return 0;
}
