// A child process and everything it starts go as one: killed once past a
// limit, and whatever it left running killed once it has ended, even what
// left its process group or session; its output, error and channel kept
// apart.
#include <chrono>
#include <cmath>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "process_probe.h"
#include "thrown_message.h"
#include "validate/isolation/child_process.h"
#include "validate/isolation/memory_watch_posix.h"

namespace {

using host::validate::ChildResult;
using host::validate::endingText;
using host::validate::runChild;
namespace ending = host::validate::ending;
// ChildEnding by another name: a fixture below is called so.
using Ended = host::validate::ChildEnding;

template <class Way>
bool endedAs(const ChildResult& r) {
    return std::holds_alternative<Way>(r.ending);
}

ChildResult shell(const std::string& script, double timeoutSeconds, std::size_t memoryBytes = 0) {
    return runChild({"/bin/sh", {"-c", script}, "", ""}, {timeoutSeconds, memoryBytes});
}

TEST(ChildProcess, PastItsLimitIsKilledWithWhatItStarted) {
    const auto start = std::chrono::steady_clock::now();
    const ChildResult r = shell("sleep 100 & echo $!; sleep 100", 0.2);
    EXPECT_EQ(r.ending, Ended{ending::TimedOut{}}) << endingText(r.ending);
    // Not waited out: the sleeps would take 100 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    const std::vector<pid_t> pids = probe::pidsIn(std::istringstream(r.output));
    ASSERT_EQ(pids.size(), 1u) << r.output;
    EXPECT_TRUE(probe::eventually([&] { return !probe::running(pids[0]); }));
}

struct LeftBehind {
    const char* name;
    const char* script;  // ends at once, leaving a sleep running that prints its pid
};

class ChildLeaving : public ::testing::TestWithParam<LeftBehind> {};

// Whether or not what it left holds our pipe open, the child's end is the
// end of the run.
TEST_P(ChildLeaving, ItsEndEndsWhatItLeftRunning) {
    const ChildResult r = shell(GetParam().script, 30);
    EXPECT_EQ(r.ending, Ended{ending::Exited{0}}) << endingText(r.ending);
    const std::vector<pid_t> pids = probe::pidsIn(std::istringstream(r.output));
    ASSERT_EQ(pids.size(), 1u) << r.output;
    EXPECT_TRUE(probe::eventually([&] { return !probe::running(pids[0]); }));
}

// The first sleep inherits the shell's output and so keeps the pipe open; the second has it
// redirected. The third is in a new session, out of reach of a kill aimed at the child's process
// group. Its escaped $$ is left for the inner shell to expand, and exec keeps that shell's pid, so
// the number in the file is the sleep's own.
INSTANTIATE_TEST_SUITE_P(ChildProcess, ChildLeaving,
                         ::testing::Values(LeftBehind{"HoldingThePipe", "sleep 100 & echo $!"},
                                           LeftBehind{"NotHoldingThePipe",
                                                      "sleep 100 >/dev/null & echo $!"},
                                           // waits for the pid, which the session's
                                           // leader writes once it runs
                                           LeftBehind{"InASessionOfItsOwn",
                                                      "d=$(mktemp -d); setsid -f sh -c \"echo "
                                                      "\\$\\$ >$d/pid; exec sleep 100\"; "
                                                      "until [ -s $d/pid ]; do sleep 0.01; done; "
                                                      "cat $d/pid; rm -r $d"}),
                         caseName);

struct EndingCase {
    const char* name;
    const char* script;
    std::optional<unsigned long> exitStatus;  // none: it crashed
    const char* ending;
};

std::optional<unsigned long> exitStatusOf(const ChildResult& r) {
    const auto* exited = std::get_if<ending::Exited>(&r.ending);
    return exited ? std::optional(exited->status) : std::nullopt;
}

class ChildEnding : public ::testing::TestWithParam<EndingCase> {};

TEST_P(ChildEnding, IsToldAsItWas) {
    const EndingCase& e = GetParam();
    const ChildResult r = shell(e.script, 30);
    EXPECT_EQ(exitStatusOf(r), e.exitStatus);
    EXPECT_EQ(endedAs<ending::Crashed>(r), !e.exitStatus);
    EXPECT_EQ(endingText(r.ending), e.ending);
    EXPECT_EQ(r.output, "before\n");
}

INSTANTIATE_TEST_SUITE_P(
    ChildProcess, ChildEnding,
    ::testing::Values(EndingCase{"Exit0", "echo before", 0, "exit status 0"},
                      EndingCase{"Exit3", "echo before; exit 3", 3, "exit status 3"},
                      EndingCase{"Segfault", "echo before; kill -SEGV $$", std::nullopt,
                                 "signal 11 (Segmentation fault)"}),
    caseName);

TEST(ChildProcess, WithoutEndToItsOutputKeepsItsLastLines) {
    const ChildResult r = shell("head -c 5000000 /dev/zero; echo; echo last", 30);
    EXPECT_TRUE(endedAs<ending::Exited>(r)) << endingText(r.ending);
    EXPECT_LE(r.output.size(), std::size_t{2} << 20);
    EXPECT_TRUE(r.output.ends_with("\nlast\n"));
}

TEST(ChildProcess, WithAnEndlessLimitRunsToItsEnd) {
    const ChildResult r = shell("sleep 0.2; echo done", INFINITY);
    EXPECT_FALSE(endedAs<ending::TimedOut>(r));
    EXPECT_EQ(r.output, "done\n");
}

TEST(ChildProcess, ThatCannotStartSaysWhy) {
    // A program that cannot be started is an exception with the system's reason, not a ChildResult
    // with a failing exit code.
    EXPECT_EQ(thrownMessage<std::runtime_error>([] {
                  runChild({"/nonexistent/program", {}, "", ""}, {1, 0});
              }),
              "cannot start /nonexistent/program: No such file or directory");
}

// What the channel tells is the child's own only as the kernel names its
// writer: the request cat passes on is another process's.
TEST(ChildProcess, KeepsOutputErrorAndChannelApart) {
    const ChildResult r =
        runChild({"/bin/sh",
                  {"-c", "echo out; echo err >&2; cat <&3 >&4; echo done >&4", "sh"},
                  "--channel",
                  "the request\n"},
                 {30, 0});
    EXPECT_TRUE(endedAs<ending::Exited>(r)) << endingText(r.ending);
    EXPECT_EQ(r.output, "out\n");
    EXPECT_EQ(r.errors, "err\n");
    EXPECT_EQ(r.told, "done\n");
    EXPECT_EQ(r.toldByOthers, "the request\n");
}

TEST(ChildProcess, PastItsMemoryBoundIsKilled) {
    // tail keeps the last 400 MB it reads, far past the bound.
    const ChildResult r =
        shell("head -c 500000000 /dev/zero | tail -c 400000000 >/dev/null; echo survived", 60,
              std::size_t{64} << 20);
    EXPECT_EQ(r.ending, Ended{ending::OverMemory{std::size_t{64} << 20}}) << endingText(r.ending);
    EXPECT_EQ(endingText(r.ending), "killed for using more than 64 MiB");
    EXPECT_EQ(r.output, "");
}

// Every descriptor is read in each look at its memory: a child may not
// raise its limit past what those looks were measured with.
TEST(ChildProcess, MayHoldNoMoreDescriptorsThanTheMemoryWatchAllows) {
    const ChildResult r = shell("ulimit -H -n; ulimit -S -n", 30);
    std::istringstream limits(r.output);
    unsigned long hard = 0, soft = 0;
    ASSERT_TRUE(limits >> hard >> soft) << r.output;
    EXPECT_LE(hard, host::validate::kDescriptorLimit);
    EXPECT_LE(soft, hard);
}

TEST(ChildProcess, WithinItsMemoryBoundRunsToItsEnd) {
    const ChildResult r = shell("echo done", 30, std::size_t{64} << 20);
    EXPECT_FALSE(endedAs<ending::OverMemory>(r));
    EXPECT_EQ(r.output, "done\n");
}

}  // namespace
