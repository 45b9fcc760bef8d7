// The checks of what onLoad registers and onUnload takes back: cvars, hooks,
// unload.
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "loader/opened_module.h"
#include "loader/plugin_loader.h"
#include "loader/plugin_session.h"
#include "pluginsdk/world.h"
#include "profile/profile.h"
#include "validate/checks/check_functions.h"

namespace host::validate {

namespace {

// An absent bound reads "none", which keeps it apart from a bound of 0. {:g} prints six
// significant digits, so two floats that differ beyond those look alike in a failure message
// although the comparison told them apart.
std::string describe(const CvarRegistration& r) {
    auto bound = [](bool has, float value) { return has ? fmt::format("{:g}", value) : "none"; };
    return fmt::format("{} default \"{}\" \"{}\" min {} max {} flags {} {}", r.name, r.defaultValue,
                       r.description, bound(r.hasMin, r.min), bound(r.hasMax, r.max), r.searchable,
                       r.saveToCfg);
}

const char* kindName(HookKind kind) {
    return kind == HookKind::post ? "post" : "with-caller post";
}

std::string describe(const std::vector<HookInfo>& hooks) {
    std::string out;
    for (const HookInfo& h : hooks)
        out += fmt::format("{}\"{}\" {}", out.empty() ? "" : ", ", h.event, kindName(h.kind));
    return out;
}

}  // namespace

CheckResult checkCvars(const Options& options) {
    // The world is declared before the plugin so that it is destroyed after it.
    World world{zanquil::kMarker};
    LoadedPlugin plugin(world, options.module);
    const std::vector<CvarRegistration>& got = world.registrations();
    const std::vector<CvarRegistration> want = zanquil::cvars();
    for (std::size_t i = 0; i < want.size(); ++i) {
        // This test must come before got[i] is read. With five expected and three registered, all
        // matching so far, i is 3 and the message says missing from 4.
        if (i >= got.size()) {
            return fail(
                fmt::format("onLoad registered {} variables; missing from {}: {} ({} table)",
                            got.size(), i + 1, describe(want[i]), zanquil::kProfileNote));
        }
        if (!(got[i] == want[i])) {
            return fail(fmt::format("registration {}: {}, expected {} ({} table)", i + 1,
                                    describe(got[i]), describe(want[i]), zanquil::kProfileNote));
        }
    }
    // Reached only when every expected entry matched, so the extras all lie at the end and
    // got[want.size()] is the first of them. With seven registered and five expected, it reports 2
    // more and describes the sixth.
    if (got.size() > want.size()) {
        return fail(fmt::format("onLoad registered {} variables, {} more than expected: {}",
                                got.size(), got.size() - want.size(), describe(got[want.size()])));
    }
    return pass(
        fmt::format("{} registrations with names, defaults, descriptions, bounds and flags in "
                    "order ({} table)",
                    got.size(), zanquil::kProfileNote));
}

CheckResult checkHooks(const Options& options) {
    World world{zanquil::kMarker};
    LoadedPlugin plugin(world, options.module);
    const std::vector<HookInfo> got = world.hooks();
    std::vector<HookInfo> want;
    for (const auto& h : zanquil::kHooks) want.push_back({h.event, h.kind});
    // The form of std::equal that takes both ends is false when the lengths differ, so a missing
    // or an extra hook fails as surely as a wrong one. Order counts too: the same hooks in another
    // sequence do not pass.
    const bool same = std::equal(got.begin(), got.end(), want.begin(), want.end(),
                                 [](const HookInfo& a, const HookInfo& b) {
                                     return a.event == b.event && a.kind == b.kind;
                                 });
    if (!same) {
        return fail(fmt::format("onLoad hooked [{}], expected [{}] ({} events)", describe(got),
                                describe(want), zanquil::kProfileNote));
    }
    return pass(fmt::format("{} hooks by event and kind, in order ({} events)", got.size(),
                            zanquil::kProfileNote));
}

// Steps through the session by hand, because the check has to look at the world and fire events
// between onUnload and the release.
CheckResult checkUnload(const Options& options) {
    World world{zanquil::kMarker};
    int handlerRuns = 0;
    world.setHookObserver([&](const HookRun& run) {
        // The observer is told of a run at its start and again at its end; counting starts alone
        // counts each run once.
        if (!run.ended) ++handlerRuns;
    });
    OpenedModule module(options.module);
    PluginSession session(module, world);
    if (!session.take()) return fail("getPlugin gave no plugin object");
    session.fillHandles();

    PluginSession::raise("onLoad", session.onLoad());
    const std::size_t hooked = world.hooks().size();
    PluginSession::raise("onUnload", session.onUnload());
    // Taken before any event is fired, so that it shows what onUnload itself left behind.
    const std::vector<HookInfo> left = world.hooks();
    std::vector<std::string> events = {World::kMatchStarted, World::kBallSpawned,
                                       World::kGoalScored};
    // The three fixed events are fired even when nothing is left, and the events of leftover hooks
    // are added so that one outside the three is tried as well. An event in both lists is fired
    // twice, so the count of handler runs can exceed the count of hooks left.
    for (const HookInfo& h : left) events.push_back(h.event);
    // Fired ahead of release() and deleteMe, so that a handler left behind is called before the
    // plugin is taken down.
    for (const std::string& event : events) world.fire(event);
    session.release();
    PluginSession::raise("deleteMe", session.deleteMe());

    // Either sign is enough to fail: a hook the world still lists, or a handler that ran.
    if (!left.empty() || handlerRuns > 0) {
        return fail(
            fmt::format("{} hooks left after onUnload: [{}]; firing every event ran {} handlers",
                        left.size(), describe(left), handlerRuns));
    }
    return pass(fmt::format(
        "onLoad hooked {}, onUnload left none; firing every event ran no handler", hooked));
}

}  // namespace host::validate
