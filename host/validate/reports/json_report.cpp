#include "reports/json_report.h"

#include <ostream>

#include <nlohmann/json.hpp>

namespace host::validate {

namespace {

using nlohmann::json;

// The document's format: it goes up when a field goes or changes its
// meaning, not when one is added.
constexpr int kFormat = 1;

json pathOrNull(const std::filesystem::path& path) {
    return path.empty() ? json(nullptr) : json(path.string());
}

json optionsOf(const RunReport& report) {
    const Options& o = report.options;
    const RunMode& m = report.mode;
    return {{"cycles", o.cycles},
            {"seed", o.seed},
            {"load-time-limit", o.loadTimeLimitMs},
            {"check-timeout", o.checkTimeoutSeconds},
            {"check-memory", o.checkMemoryMib},
            {"depth", o.depth},
            {"in-process", m.inProcess},
            {"only-failed", m.onlyFailed},
            {"check", m.selection.only},
            {"skip", m.selection.skipped},
            {"jobs", report.jobs},
            {"junit", pathOrNull(m.junit)},
            {"repro", pathOrNull(m.reproDir)}};
}

}  // namespace

void writeJson(std::ostream& out, const RunReport& report) {
    json checks = json::array();
    for (const CheckRun& run : report.runs) {
        checks.push_back({{"name", run.check->name},
                          {"promise", run.check->promise},
                          {"outcome", outcomeName(run.outcome)},
                          {"detail", run.detail},
                          {"seconds", run.seconds},
                          {"output", run.output},
                          {"errors", run.errors}});
    }
    const Tally counted = tally(report.runs);
    json document = {{"format", kFormat},        {"module", report.options.module.string()},
                     {"platform", kPlatform},    {"options", optionsOf(report)},
                     {"checks", checks},         {"passed", counted.passed},
                     {"failed", counted.failed}, {"skipped", counted.skipped}};
    if (!report.refused.empty()) document["refused"] = report.refused;
    out << document.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace host::validate
