// Log, the module-wide console logger, on its own. The test
// defines the globalCvarManager it writes through, onto a simulated host.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "host_fixture.h"
#include "logging.h"

// Null until SetUp gives it a wrapper, so a Log call outside a LogTest would find no console to
// write through.
std::shared_ptr<CVarManagerWrapper> globalCvarManager;

namespace {

using Lines = std::vector<std::string>;

// The trace line of the host's log call with that text.
std::string logCall(const std::string& text) {
    // The text goes between the quotes unescaped, so a brace or an empty string appears in the
    // expected trace exactly as Log passed it on.
    return "trace: CVarManagerWrapper::log(\"" + text + "\")";
}

// Each test gets a manager of its own onto the fixture's world, and the global is emptied again
// afterwards.
class LogTest : public EmptyHostFixture {
protected:
    void SetUp() override {
        globalCvarManager = std::make_shared<CVarManagerWrapper>(world.consoleAddress());
    }
    // The global outlives the fixture, so the wrapper is released here, before the fixture's own
    // members are destroyed.
    void TearDown() override { globalCvarManager.reset(); }
};

}  // namespace

TEST_F(LogTest, EndingGameWritesExactlyThatLine) {
    Log("Ending game");
    EXPECT_EQ(lines, (Lines{logCall("Ending game"), "console: Ending game"}));
}

TEST_F(LogTest, EachCallWritesOneLine) {
    Log("Starting overtime");
    Log("Ending game after overtime");
    Log("");
    // An empty text is not skipped: it still makes one host call and writes a console line with
    // nothing after the prefix.
    EXPECT_EQ(lines, (Lines{logCall("Starting overtime"), "console: Starting overtime",
                            logCall("Ending game after overtime"),
                            "console: Ending game after overtime", logCall(""), "console: "}));
}

TEST_F(LogTest, ArgumentsAreFormattedIntoTheText) {
    Log("Score {}:{}", 17, 15);
    Log("{} goals", std::string("two"));
    EXPECT_EQ(lines, (Lines{logCall("Score 17:15"), "console: Score 17:15", logCall("two goals"),
                            "console: two goals"}));
}

struct Braces {
    const char* format;
    const char* written;
};

class LogBraces : public LogTest, public ::testing::WithParamInterface<Braces> {};

TEST_P(LogBraces, ADoubledBraceWritesOne) {
    const std::string format = GetParam().format;  // given at run time
    Log(format);
    const std::string written = GetParam().written;
    // The logged text is cut out of the console line by skipping the first ": ". For "console: a
    // {b} c" the colon is at index 7, so the text starts at 9 and is "a {b} c".
    EXPECT_EQ(lines, (Lines{logCall(written.substr(written.find(": ") + 2)), written}));
}

INSTANTIATE_TEST_SUITE_P(Log, LogBraces,
                         ::testing::Values(Braces{"{{", "console: {"}, Braces{"}}", "console: }"},
                                           Braces{"{{}}", "console: {}"},
                                           Braces{"a {{b}} c", "console: a {b} c"},
                                           Braces{"{{{{", "console: {{"}));

class LogLoneBrace : public LogTest, public ::testing::WithParamInterface<const char*> {};

// In "{{}" the first two braces form one escaped brace, which leaves the last one alone.
TEST_P(LogLoneBrace, ThrowsFormatErrorAndWritesNothing) {
    const std::string format = GetParam();  // given at run time
    EXPECT_THROW(Log(format), fmt::format_error);
    EXPECT_TRUE(lines.empty());  // the host was not even called
}

INSTANTIATE_TEST_SUITE_P(Log, LogLoneBrace,
                         ::testing::Values("{", "}", "a { b", "Ending game}", "{Ending game", "}{",
                                           "{{}"));

// The failing call is traced but leaves no console line. The fault is used up by that one call, so
// the same Log call succeeds afterwards.
TEST_F(LogTest, AFailureOfTheHostPassesOut) {
    world.injectFault("CVarManagerWrapper::log");
    EXPECT_THROW(Log("Ending game"), std::runtime_error);
    EXPECT_EQ(lines, Lines{logCall("Ending game") +
                           " -> throws: injected fault in CVarManagerWrapper::log"});
    lines.clear();
    Log("Ending game");
    EXPECT_EQ(lines, (Lines{logCall("Ending game"), "console: Ending game"}));
}
