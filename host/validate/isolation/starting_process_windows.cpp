#include <windows.h>

#include "isolation/starting_process.h"

namespace host::validate {

// Windows has no fork: a process of the module's is never this one.
StartingProcess::StartingProcess() : id_(GetCurrentProcessId()) {}
StartingProcess::~StartingProcess() = default;
bool StartingProcess::isThis() const {
    return GetCurrentProcessId() == id_;
}
void StartingProcess::endFromCopy() const {}

}  // namespace host::validate
