// The validator's parts that a check's child depends on: the request read
// back as written, a result found only with its secret, and a module's
// output made safe to show.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "channel/check_channel.h"
#include "channel/child_request.h"
#include "isolation/child_output.h"
#include "reports/output_excerpt.h"

namespace {

using namespace host::validate;

TEST(ChildRequest, ReadsBackEveryOptionAsWritten) {
    ChildRequest request;
    request.secret = "0123456789abcdef0123456789abcdef";
    request.check = "cycles";
    // Every option away from its default, so that one left out of the list
    // of fields comes back different.
    request.options.module = "/a path/with\nnewline and: colon";
    request.options.cycles = 7;
    request.options.seed = 4000000000u;
    request.options.loadTimeLimitMs = 0.1;
    request.options.checkTimeoutSeconds = 1e-3;
    request.options.checkMemoryMib = 17;
    request.options.depth = 2;
    request.options.progress = true;
    ASSERT_NE(request.options, Options{});
    EXPECT_EQ(readRequest(writeRequest(request)), request);
}

TEST(ChildRequest, ThatIsMalformedIsRefused) {
    ChildRequest request;
    request.secret = "s";
    request.check = "record";
    const std::string good = writeRequest(request);
    for (const std::string& bad : {std::string(), good.substr(0, good.size() - 1), good + "x",
                                   std::string("secret 99:s\n") + good.substr(good.find('\n') + 1),
                                   good.substr(good.find('\n') + 1)})
        EXPECT_THROW(readRequest(bad), std::runtime_error) << bad;
}

TEST(CheckChannel, TakesAResultOnlyWithItsSecret) {
    const std::string secret = newSecret();
    EXPECT_EQ(secret.size(), 32u);
    EXPECT_NE(secret, newSecret());
    const std::string told = resultLine(secret, fail("two\nlines"));
    const auto found = findResult(secret, "noise " + told + "more noise");
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->passed);
    EXPECT_EQ(found->detail, "two lines");
    EXPECT_FALSE(findResult(newSecret(), told));
    EXPECT_FALSE(findResult("", told));
    EXPECT_FALSE(findResult(secret, told.substr(0, told.size() - 1)));  // cut short
    EXPECT_FALSE(findResult(secret, "zanquil-validate-result: PASS all good\n"));
    // What comes after the first result, a copy's of the process among
    // others, counts for nothing.
    const auto first = findResult(secret, told + resultLine(secret, host::validate::pass("ok")));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->passed);
}

struct ExcerptCase {
    const char* name;
    std::string text;
    std::size_t maxLines;
    std::size_t maxBytes;
    std::vector<std::string> lines;
    std::size_t cutBefore = 0;  // lines that went before the text
};

void PrintTo(const ExcerptCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputExcerpt : public ::testing::TestWithParam<ExcerptCase> {};

TEST_P(OutputExcerpt, KeepsTheLastLinesEscaped) {
    const ExcerptCase& c = GetParam();
    EXPECT_EQ(outputExcerpt(c.text, c.maxLines, c.maxBytes, c.cutBefore), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Validator, OutputExcerpt,
    ::testing::Values(
        ExcerptCase{"Nothing", "", 5, 100, {}},
        ExcerptCase{"UnfinishedLine", "hello", 5, 100, {"hello"}},
        ExcerptCase{"ControlBytes",
                    std::string("\x1b[2J\tbell\a\\ \x9b\r\0end\n", 19),
                    5,
                    100,
                    {"\\x1b[2J\\x09bell\\x07\\x5c \\x9b\\x0d\\x00end"}},
        ExcerptCase{
            "ManyLines", "1\n2\n3\n4\n5\n", 2, 100, {"(3 earlier lines left out)", "4", "5"}},
        ExcerptCase{"ByteBound",
                    "aaaa\nbbbb\ncccc\n",
                    5,
                    9,
                    {"(1 earlier lines left out)", "bbbb", "cccc"}},
        ExcerptCase{"OneLongLine", "0123456789", 5, 4, {"...6789"}},
        // The first kept line began before the cut: one of those left out.
        ExcerptCase{"CutBefore", "ail\nend\n", 1, 100, {"(8 earlier lines left out)", "end"}, 7},
        ExcerptCase{
            "CutBeforeAllShown", "end\n", 5, 100, {"(7 earlier lines left out)", "end"}, 7}),
    caseName);

// A stream past what is kept of it: the count is of every line it had.
TEST(OutputExcerpt, CountsEveryLineOfAStreamKeptToItsTail) {
    std::string kept;
    std::size_t cut = 0;
    constexpr int kLines = 300000;  // some 3 MB, past what is kept
    for (int i = 1; i <= kLines; ++i) {
        const std::string line = "line " + std::to_string(i) + "\n";
        appendKeepingTail(kept, cut, line.data(), line.size());
    }
    ASSERT_GT(cut, 0u);
    const std::vector<std::string> lines = outputExcerpt(kept, 20, 2000, cut);
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines.front(), "(" + std::to_string(kLines - 20) + " earlier lines left out)");
    EXPECT_EQ(lines.back(), "line " + std::to_string(kLines));
}

}  // namespace
