#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "scenario/scenario.h"
#include "validate/checks/broken_promise.h"
#include "validate/reproducers/reproduction.h"

// A scenario played against a module with every line it wrote (trace lines
// included) cut at the host's boundaries: the load, each run of a hook
// callback, the host's own lines between them, and the unload.
namespace host::validate {

struct Segment {
    enum class Kind { load, hook, host, unload };
    Kind kind = Kind::host;
    std::string event{};               // hook: the event fired
    std::vector<std::string> lines{};  // in the order written
    bool threw = false;                // hook: an exception reached the host
    int liveWrappersAfter = 0;         // hook: once the callback has ended
    // The scenario command it came from: -1 the load before the first, the
    // number of commands the unload after the last.
    int command = -1;
};

struct Recording {
    std::vector<Segment> segments;
    std::string loadError;      // set when the load failed; nothing was played then
    std::string scenarioError;  // set when a command failed; play stopped there
    int liveWrappersAtEnd = 0;
    std::size_t hooksAtEnd = 0;    // hooks the world still holds once the host is done
    int tablesWithOutputs = 0;     // GetAllSequenceVariables(true) calls
    int tablesWithoutOutputs = 0;  // GetAllSequenceVariables(false) calls
};

// The nth call of a host operation, counted from the start of the load.
struct Fault {
    std::string operation;
    int nth = 1;
};

struct RecordOptions {
    std::optional<Fault> fault;
    // The hook run of this index (counting every hook run from 0) sees a
    // closed gate: the host says it is in no game while it runs.
    std::optional<int> closedGateRun;
};

Recording record(const std::filesystem::path& module, const Scenario& scenario,
                 const RecordOptions& options = {});

// Where a recording broke the wrapper promise, if it did.
std::optional<Failure> wrapperLeak(const Recording& r);
// Why a recording played nothing or stopped early, or empty.
std::string playProblem(const Recording& r);

// A scenario that left wrappers alive (`leak` says how), for a reproducer
// that shows it again.
Reproduction wrapperLeakReproduction(const std::filesystem::path& module, const Scenario& scenario,
                                     const Failure& leak);

}  // namespace host::validate
