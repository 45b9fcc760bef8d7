#pragma once

#include <filesystem>
#include <string>

#include "run/check_selection.h"

namespace host::validate {

// How a validate run goes and reports, beside what its checks are told.
struct RunMode {
    bool inProcess = false;   // every check in this process, for a debugger
    bool onlyFailed = false;  // print only the failed checks and the summary
    Selection selection;
    unsigned jobs = 0;               // checks at once; 0 for defaultJobs
    std::filesystem::path junit;     // a JUnit report to write, when not empty
    bool json = false;               // one JSON document instead of the lines
    std::filesystem::path reproDir;  // reproducers of failed checks, when not empty
    std::string startedAs;           // the path zanquil-host was started by, for them
};

}  // namespace host::validate
