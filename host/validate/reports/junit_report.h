#pragma once

#include <filesystem>
#include <string>

#include "validate/run/run_report.h"

namespace host::validate {

// Empty when the file can be written; otherwise why not, with the system's
// reason. Makes the file when it is missing.
std::string junitFileProblem(const std::filesystem::path& file);

// The run as CI systems read JUnit XML: a testsuite for the module, a
// testcase for each check. Throws std::runtime_error when the file cannot
// be written.
void writeJunit(const std::filesystem::path& file, const RunReport& report);

// Bytes as XML 1.0 text can hold them: control bytes other than tab, line
// feed and carriage return become their Control Pictures (U+2400 on), and
// what is not UTF-8, or no XML character, becomes U+FFFD.
std::string xmlText(std::string_view bytes);

}  // namespace host::validate
