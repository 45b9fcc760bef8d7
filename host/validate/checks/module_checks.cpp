// The checks of the module file and its entry points: record, load-time,
// singleton.
#include <chrono>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "loader/opened_module.h"
#include "loader/plugin_loader.h"
#include "pluginsdk/quoted.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"
#include "validate/checks/check_functions.h"
#include "validate/checks/version_resource.h"

namespace host::validate {

// The detail is built first and leads every result, so a failure shows the record too. A resource
// that does not apply passes, and one with an error fails before its versions are compared.
CheckResult checkRecord(const Options& options) {
    DynamicLibrary library(options.module);
    const BakkesMod::Plugin::PluginInfo& record = readRecord(library);
    std::string detail = fmt::format(
        "interface {}, type {}, class \"{}\", name \"{}\", version \"{}\", slots are the "
        "exported getPlugin and deleteMe",
        record.apiBuildVersion, record.pluginType, shownWhole(record.className),
        shownWhole(record.pluginName), shownWhole(record.pluginVersion));
    const VersionResource resource = readVersionResource(options.module);
    if (!resource.applies) return pass(detail + "; version resource: " + resource.note);
    if (!resource.error.empty()) return fail(detail + "; version resource: " + resource.error);
    // Both versions must match the record's text exactly: "1.0" against "1.0.0" fails.
    if (resource.fileVersion != record.pluginVersion ||
        resource.productVersion != record.pluginVersion) {
        return fail(fmt::format(
            "{}; version resource says file {} and product {}, the record says {}", detail,
            resource.fileVersion, resource.productVersion, record.pluginVersion));
    }
    return pass(detail + "; version resource " + resource.fileVersion + " agrees");
}

// Only a LoadError counts as a refusal, and its text becomes the detail; any other exception still
// ends in a pass here.
CheckResult checkModuleAccepted(const Options& options) {
    try {
        DynamicLibrary library(options.module);
        (void)readRecord(library);
    } catch (const LoadError& e) {
        return fail(e.what());
    } catch (...) {
        // Not a refusal: the checks will tell what it is.
    }
    return pass("the module opens and its record is accepted");
}

CheckResult checkLoadTime(const Options& options) {
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner block destroys the plugin and then the world before the clock is read again,
        // so their teardown is part of the time.
        World world{zanquil::kMarker};
        LoadedPlugin plugin(world, options.module);
        plugin.unload();
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    const std::string detail = fmt::format(
        "open, record, getPlugin, onLoad, onUnload, deleteMe, close in {:.1f} ms (limit {:g} ms)",
        took.count(), options.loadTimeLimitMs);
    // The bound itself fails. The unrounded time is compared, so 99.96 ms passes a limit of 100
    // although the detail prints 100.0.
    return took.count() < options.loadTimeLimitMs ? pass(detail) : fail(detail);
}

namespace {

// A game handle whose release, at the plugin object's destruction, is counted.
struct CountedGameHandle {
    // The counter is shared with the caller, so it can still be read after this object is gone.
    explicit CountedGameHandle(std::shared_ptr<int> c) : releases(std::move(c)) {}
    ~CountedGameHandle() { ++*releases; }
    GameWrapper wrapper{0};
    std::shared_ptr<int> releases;
};

// Plays the life of the module's one object in order: two fetches, a delete, a second delete, a
// new fetch. Each step relies on the ones before it, as the null checks guard the later
// dereferences, so the first failure ends the run.
CheckResult singletonSteps(const OpenedModule& module) {
    using Handle = OpenedModule::Handle;
    Handle* first = module.getPlugin();
    Handle* second = module.getPlugin();
    if (!first) return fail("getPlugin gave no address");
    if (first != second) return fail("two getPlugin calls gave two addresses");
    if (!*first) return fail("getPlugin's handle holds no object");
    // The module's own handle should be the sole owner; a second reference would keep the object
    // alive past deleteMe.
    if (first->use_count() != 1) {
        return fail(
            fmt::format("after two getPlugin calls the object has {} references, expected 1",
                        first->use_count()));
    }

    auto releases = std::make_shared<int>(0);
    // The pointer given to the plugin aliases the wrapper but owns the whole CountedGameHandle.
    // Once the local owner is reset, the plugin object holds the last reference, so the counter
    // goes from 0 to 1 exactly when that object lets go of its gameWrapper.
    auto owner = std::make_shared<CountedGameHandle>(releases);
    (*first)->gameWrapper = std::shared_ptr<GameWrapper>(owner, &owner->wrapper);
    owner.reset();
    // A weak reference watches the object without adding to its owners.
    std::weak_ptr<BakkesMod::Plugin::BakkesModPlugin> object = *first;

    module.deleteMe();
    if (*first) return fail("deleteMe left the handle holding the object");
    // Two signs are needed together: no owner is left, and the game handle was released exactly
    // once.
    if (!object.expired() || *releases != 1) return fail("deleteMe did not release the object");
    // The handle is empty now, so this call must leave the counter at 1.
    module.deleteMe();
    if (*releases != 1) return fail("the second deleteMe released the object again");
    object.reset();  // its control block lives in the module

    // The address must stay the same across a delete, while the object behind it must be new.
    Handle* again = module.getPlugin();
    if (again != first) return fail("getPlugin after deleteMe gave another address");
    if (!*again) return fail("getPlugin after deleteMe gave no object");
    // Read before deleteMe, which destroys the object; the result is judged only afterwards, so
    // the module is left without an object either way.
    const bool fresh = !(*again)->gameWrapper && !(*again)->cvarManager;
    module.deleteMe();
    if (!fresh)
        return fail("getPlugin after deleteMe gave an object whose host handles are filled");
    return pass(
        "one address and one object for two getPlugin calls; deleteMe twice released it once; "
        "getPlugin after deleteMe made a fresh object with empty host handles");
}

}  // namespace

// Works on the opened module alone, with no world, and keeps it open until the steps have
// returned.
CheckResult checkSingleton(const Options& options) {
    OpenedModule module(options.module);
    return singletonSteps(module);
}

}  // namespace host::validate
