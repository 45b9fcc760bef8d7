/*
 * Makes an emptied folder whose name carries the process id, so concurrent processes don't share
 * one.
 */
#include "temporary_folder.h"

#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder(const std::string& name)
    : path_(fs::temp_directory_path() / ("zanquil-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
    // Keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}
