/*
 * Holds the table of reports a run can write, each row answering in turn whether it is wanted,
 * what stands in its way and how to write it.
 */
#include "validate/reports/report_formats.h"

#include <fmt/format.h>

#include "pluginsdk/quoted.h"
#include "validate/reports/json_report.h"
#include "validate/reports/junit_report.h"

namespace host::validate {

namespace {

// Asking has a side effect: junitFileProblem makes the file when it is missing.
std::string junitProblem(const RunMode& mode) {
    const std::string problem = junitFileProblem(mode.junit);
    if (problem.empty()) return {};
    return fmt::format("--{}: cannot write {}: {}", runModeOptionName(mode, mode.junit),
                       host::quoted(mode.junit.string()), problem);
}

// JUnit ignores the stream and writes to the mode's own path.
constexpr ReportFormat kFormats[] = {
    {[](const RunMode& mode) { return mode.json; }, [](const RunMode&) { return std::string(); },
     writeJson},
    {[](const RunMode& mode) { return !mode.junit.empty(); }, junitProblem,
     [](std::ostream&, const RunReport& report) { writeJunit(report.mode.junit, report); }},
};

}  // namespace

std::span<const ReportFormat> reportFormats() {
    return kFormats;
}

}  // namespace host::validate
