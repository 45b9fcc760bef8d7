// The host refuses a module whose record is wrong, and a failed load leaves
// nothing behind: no hook, no wrapper, no module in the process.
#include <string>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

#include "case_name.h"
#include "host_fixture.h"
#include "loader/plugin_loader.h"
#include "text_contains.h"
#include "thrown_message.h"

namespace {

// The text in says has to occur somewhere in the load error's message, not equal it, so a row
// quotes only the part that tells its refusal apart.
struct Refusal {
    const char* name;
    const char* path;
    const char* says;
};

class RefusedModule : public ::testing::TestWithParam<Refusal> {};

bool resident(const char* path) {
#if defined(_WIN32)
    (void)path;
    // Nothing is probed on Windows, so the test's last expectation holds by itself there.
    return false;
#else
    // RTLD_NOLOAD maps nothing: it gives a handle only for a library already in the process. That
    // handle counts as a reference, so without the dlclose the probe itself would keep the module
    // resident.
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
#endif
}

TEST_P(RefusedModule, IsNotLoadedAndLeavesNothingBehind) {
    const Refusal& r = GetParam();
    // Loading is left to the call inside thrownMessage, so the session outlives the failed load
    // and its world can still be looked at.
    HostSession session(SessionOptions{.load = false, .module = r.path});
    const host::World& world = session.world;
    const std::string message = thrownMessage<host::LoadError>([&] { session.runner.load(); });
    EXPECT_CONTAINS(message, r.says);
    EXPECT_TRUE(world.hooks().empty());
    EXPECT_EQ(world.liveWrappers(), 0);
    EXPECT_FALSE(resident(r.path));
}

INSTANTIATE_TEST_SUITE_P(
    Loader, RefusedModule,
    ::testing::Values(
        Refusal{"wrong_version", FLAWED_WRONG_VERSION, "interface version 94"},
        Refusal{"empty_name", FLAWED_EMPTY_NAME, "the 'exports' record's class name is empty"},
        Refusal{"slot_mismatch", FLAWED_SLOT_MISMATCH,
                "the 'exports' record's deleteMe slot is not the exported 'deleteMe'"},
        Refusal{"throw_on_load", FLAWED_THROW_ON_LOAD,
                "onLoad failed: an exception of no standard type"}),
    caseName);

}  // namespace
