// The seccomp filter sees a handler's system calls here: no import is
// touched.
#include "validate/checks/import_watch.h"

namespace host::validate {

struct ImportWatch::Patches {};

ImportWatch::ImportWatch(WaitWatch& waits) : waits_(waits) {}
ImportWatch::~ImportWatch() = default;
void ImportWatch::watch(const std::filesystem::path&) {}
void ImportWatch::restore() {}

}  // namespace host::validate
