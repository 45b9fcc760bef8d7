#pragma once

#include <iosfwd>

#include "validate/run/run_report.h"

namespace host::validate {

// The run as one JSON document: the module, the platform, the options, each
// check with its outcome, and the counts. Bytes that are not UTF-8 in what
// the module wrote become U+FFFD.
void writeJson(std::ostream& out, const RunReport& report);

}  // namespace host::validate
