// `zanquil-host validate --check-timeout` on modules that never return: each
// check that reaches the hang fails as timed out, the others still run and
// pass, and no process of the module is left once the validator is done.
#include <algorithm>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "case_name.h"
#include "loading_checks.h"
#include "process_probe.h"
#include "validate/checks/check.h"
#include "validate/checks/shards.h"
#include "validate/isolation/child_process.h"

namespace {

struct HangCase {
    const char* name;
    const char* module;
    std::vector<std::string> timedOut;  // the checks that reach the hang
};

void PrintTo(const HangCase& c, std::ostream* os) {
    *os << c.name;
}

// Every check that loads the plugin, as its row says: a check that loads it
// and says otherwise is expected to pass here, and times out.
const std::vector<std::string> kLoading = loadingChecks();

const HangCase kHangCases[] = {
    {"InGetPlugin",
     FLAWED_HANG_IN_GET_PLUGIN,
     {"load-time", "singleton", "cvars", "hooks", "unload", "cycles", "wrappers", "fault-sweep",
      "rules", "threads"}},
    {"OnLoad", FLAWED_HANG_ON_LOAD, kLoading},
    {"InAHandler",
     FLAWED_HANG_IN_HANDLER,
     {"cycles", "wrappers", "fault-sweep", "rules", "threads"}},
    {"OnUnload", FLAWED_HANG_ON_UNLOAD, kLoading},
};

std::vector<std::string> linesOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class HangingModule : public ::testing::TestWithParam<HangCase> {};

TEST_P(HangingModule, TimesOutWhereItHangsRunsTheRestAndLeavesNothing) {
    const HangCase& c = GetParam();
    const probe::PidFile pids;
    const probe::ScopedEnv pidFile("ZQV_PID_FILE", pids.path().string());
    const host::validate::ChildResult r = host::validate::runChild(
        {ZANQUIL_HOST_PATH,
         // The checks side by side, as by default, so the hangs take their
         // bound once; it counts the start of each check's process, which a
         // busy machine with sanitizers can make take a good part of a second.
         {"validate", "--check-timeout", "3", "--cycles", "5", "--load-time-limit",
          ZANQUIL_LOAD_TIME_LIMIT_MS, "--jobs", "10", "--module", c.module},
         "",
         ""},
        {120, 0});
    namespace ending = host::validate::ending;
    ASSERT_FALSE(std::holds_alternative<ending::TimedOut>(r.ending));
    EXPECT_EQ(r.ending, host::validate::ChildEnding{ending::Exited{1}})
        << host::validate::endingText(r.ending);

    const std::vector<std::string> lines = linesOf(r.output);
    const auto checks = host::validate::allChecks();
    ASSERT_EQ(lines.size(), checks.size() + 1) << r.output;
    for (std::size_t i = 0; i < checks.size(); ++i) {
        const std::string name(checks[i].name);
        if (std::ranges::find(c.timedOut, name) != c.timedOut.end())
            EXPECT_EQ(lines[i], "FAIL " + name + ": timed out after 3 s");
        else
            EXPECT_TRUE(lines[i].starts_with("PASS " + name + ": ")) << lines[i];
    }
    EXPECT_EQ(lines.back(), fmt::format("{} passed, {} failed", checks.size() - c.timedOut.size(),
                                        c.timedOut.size()));

    // Each timed-out check's process reached the hang and started a
    // grandchild; rules has a process for each of its shards, of which those
    // that meet a disagreement before the hang end there.
    host::validate::Options options;
    const unsigned shards =
        host::validate::shardsFor(*host::validate::findCheck("rules"), options, 10);
    const std::size_t others = c.timedOut.size() - 1;
    const std::vector<pid_t> started = pids.pids();
    EXPECT_EQ(started.size() % 2, 0u);
    EXPECT_GE(started.size(), 2 * (others + 1));
    EXPECT_LE(started.size(), 2 * (others + shards));
    for (pid_t pid : started)
        EXPECT_TRUE(probe::eventually([&] { return !probe::running(pid); })) << pid << " runs";
}

INSTANTIATE_TEST_SUITE_P(Validator, HangingModule, ::testing::ValuesIn(kHangCases), caseName);

}  // namespace
