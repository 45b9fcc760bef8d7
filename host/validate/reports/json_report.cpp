#include "validate/reports/json_report.h"

#include "validate/reports/hidden_controls.h"

#include <ostream>
#include <type_traits>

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

// The module is the document's own field; the options are those the lists
// of options report: the checks', then the run's mode, with the jobs it
// took; a path not given is null.
json optionsOf(const RunReport& report) {
    json options = json::object();
    const auto add = [&](const OptionField& field, const auto& value) {
        if (!field.reported) return;
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::filesystem::path>)
            options[std::string(field.name)] = pathOrNull(value);
        else
            options[std::string(field.name)] = value;
    };
    forEachOption(report.options, add);
    RunMode asRun = report.mode;
    asRun.jobs = report.jobs;
    forEachRunModeOption(asRun, add);
    return options;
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
    out << jsonReferencingHidden(document.dump(2, ' ', false, json::error_handler_t::replace))
        << '\n';
}

}  // namespace host::validate
