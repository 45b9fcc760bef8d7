#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "validate/run/run_mode.h"
#include "validate/run/run_report.h"

namespace host::validate {

// A report the run writes beside its lines, as one row: whether the run's
// mode asks for it by its option, what keeps it from being written, said
// before any check runs, and its writer.
struct ReportFormat {
    bool (*asked)(const RunMode& mode);
    // Empty when the report can be written; otherwise the line that says
    // why not, naming its option.
    std::string (*problem)(const RunMode& mode);
    // Throws std::runtime_error when the report cannot be written.
    void (*write)(std::ostream& out, const RunReport& report);
};

// Every report format, in the order a run writes them.
std::span<const ReportFormat> reportFormats();

}  // namespace host::validate
