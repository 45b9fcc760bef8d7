#pragma once

#include <sys/types.h>

#include <cstddef>

namespace host::validate {

// The resident memory of every process below root (not root itself), as
// /proc tells it now; a process that goes while it is read counts nothing.
std::size_t residentBytesBelow(pid_t root);

}  // namespace host::validate
