// A console variable's line as the console shows it: its text escaped as
// quoted words are, never cut, and an empty value still visible.
#include <string>

#include <gtest/gtest.h>

#include "case_name.h"
#include "transcript.h"

namespace {

struct Case {
    const char* name;
    std::string variable, value, description;
    std::string line;
};

const Case kCases[] = {
    {"Plain", "znq_scoretowin", "15", "Match score to win",
     "znq_scoretowin = 15 (Match score to win)"},
    {"NoDescription", "znq_x", "1", "", "znq_x = 1"},
    {"EmptyValue", "znq_x", "", "About", "znq_x = '' (About)"},
    {"ControlBytes", "znq_x", "a\x1b[2Jb\x7f", "tab\there",
     "znq_x = a\\x1b[2Jb\\x7f (tab\\x09here)"},
    {"Nul", "znq_x", std::string("a\0b", 3), "", "znq_x = a\\x00b"},
    {"Backslash", "znq_x", "c:\\dir", "", "znq_x = c:\\x5cdir"},
    {"NotUtf8", "znq_x", "\xff\xc0\xaf", "", "znq_x = \\xff\\xc0\\xaf"},
    {"Utf8Kept", "znq_x", "gr\xc3\xbc\xc3\x9f", "\xe2\x82\xac",
     "znq_x = gr\xc3\xbc\xc3\x9f (\xe2\x82\xac)"},
    {"ControlByteInName", "znq\x1bx", "1", "", "znq\\x1bx = 1"},
    {"LongValueWhole", "znq_x", std::string(1000, 'v'), std::string(200, 'd'),
     "znq_x = " + std::string(1000, 'v') + " (" + std::string(200, 'd') + ")"},
};

class ConsoleVariableLine : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ConsoleVariableLine, ShowsTheVariableSafelyAndWhole) {
    const Case& c = GetParam();
    EXPECT_EQ(host::consoleVariableLine(c.variable, c.value, c.description), c.line);
}

INSTANTIATE_TEST_SUITE_P(Lines, ConsoleVariableLine, ::testing::ValuesIn(kCases), caseName);
