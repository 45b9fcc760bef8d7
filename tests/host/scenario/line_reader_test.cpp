// The host reads a scenario as bytes, a line at a time, with a bound on the
// length of a line.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scenario/line_reader.h"
#include "scenario/scenario.h"
#include "thrown_message.h"

namespace {

// Texts are split by linesOf, which calls next until it gives nothing, while refusals are checked
// through the scenario parser for their file name and line number. The endless line needs a read
// function of its own, since no text in memory could stand for it.
std::vector<std::string> linesOf(const std::string& text) {
    host::LineReader reader = host::LineReader::ofText(text, "t");
    std::vector<std::string> lines;
    while (auto line = reader.next()) lines.push_back(*line);
    return lines;
}

std::string errorOf(const std::string& text) {
    return thrownMessage<host::ScenarioError>([&] { host::parseScenarioText(text, "play.match"); });
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(LineReader, SplitsAtLineFeedsAndDropsTheCrBeforeOne) {
    EXPECT_EQ(linesOf(""), Lines{});
    EXPECT_EQ(linesOf("a"), Lines{"a"});
    EXPECT_EQ(linesOf("a\n"), Lines{"a"});
    // The last line loses its CR though no line feed follows it. Two line feeds in a row give an
    // empty line, but one at the end of the text adds none.
    EXPECT_EQ(linesOf("a\r\nb\r\n\nc\r"), (Lines{"a", "b", "", "c"}));
    EXPECT_EQ(linesOf("a\rb\n"), Lines{"a\rb"});
}

TEST(LineReader, CtrlZAndNulBytesAreData) {
    // The length of 8 is given because a string made from the bare literal would end at the NUL.
    EXPECT_EQ(linesOf(std::string("a\x1a\nb\0c\nd", 8)),
              (Lines{"a\x1a", std::string("b\0c", 3), "d"}));
}

TEST(LineReader, AByteOrderMarkIsSkippedOnlyAtTheVeryStart) {
    const std::string mark = "\xEF\xBB\xBF";
    EXPECT_EQ(linesOf(mark + "set x 1\nstatus"), (Lines{"set x 1", "status"}));
    // A mark alone makes one empty line, while an empty text makes no line at all.
    EXPECT_EQ(linesOf(mark), Lines{""});
    EXPECT_EQ(linesOf(mark + mark + "a"), Lines{mark + "a"});
    EXPECT_EQ(linesOf("a\n" + mark + "b"), (Lines{"a", mark + "b"}));
    EXPECT_EQ(linesOf(" " + mark + "a"), Lines{" " + mark + "a"});
    EXPECT_EQ(errorOf(mark + "status\n" + mark + "status"),
              "play.match:2: unknown command '" + mark + "status'");
}

TEST(LineReader, LinesAcrossManyReadsComeWhole) {
    // Longer than one read of the file, with line ends on both sides of it.
    const std::string a(100000, 'a'), b(70000, 'b');
    EXPECT_EQ(linesOf(a + "\n" + b + "\r\n" + "c"), (Lines{a, b, "c"}));
}

TEST(LineReader, ALineOfOneMebibyteIsTheLongestTaken) {
    const std::string longest(host::kLongestLine, 'x');
    // The bound is on the line without its ending, so CR and LF may come on top of it.
    EXPECT_EQ(linesOf(longest + "\r\n").at(0).size(), host::kLongestLine);
    EXPECT_EQ(errorOf("status\n" + longest + "x\nstatus"), "play.match:2: line longer than 1 MiB");
    EXPECT_EQ(errorOf("status\n" + longest + "x"), "play.match:2: line longer than 1 MiB");
}

TEST(LineReader, AnEndlessLineIsRefusedWithoutReadingItAll) {
    std::size_t served = 0;
    // This source fills every buffer and never reports an end, and its bytes hold no line feed.
    host::LineReader reader(
        [&](char* buffer, std::size_t size) {
            std::fill_n(buffer, size, '\0');
            served += size;
            return size;
        },
        "/dev/zero");
    EXPECT_EQ(thrownMessage<host::ScenarioError>([&] { reader.next(); }),
              "/dev/zero:1: line longer than 1 MiB");
    // The refusal must come before two longest lines' worth of bytes has been read.
    EXPECT_LT(served, 2 * host::kLongestLine);
}
