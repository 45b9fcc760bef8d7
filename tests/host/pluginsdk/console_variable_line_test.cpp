// A console variable's line as the console shows it: its text escaped as
// quoted words are, never cut, an empty text still visible, and the default
// and bounds said; and the line for a value a bound held.
#include <string>

#include <gtest/gtest.h>

#include "case_name.h"
#include "pluginsdk/transcript.h"

namespace {

// Each bound is a flag and a number, since 0 is itself a valid bound and can't stand for "none". A
// maximum alone therefore still has to pass false and 0 for the minimum, as MaximumOnly does.
host::CvarRegistration variable(std::string name, std::string defaultValue, std::string description,
                                bool hasMin = false, float min = 0, bool hasMax = false,
                                float max = 0) {
    // The values go in by position, so their order must follow CvarRegistration's own; two flags
    // or two floats swapped here would still compile.
    return {std::move(name),
            std::move(defaultValue),
            std::move(description),
            true,
            hasMin,
            min,
            hasMax,
            max,
            true};
}

struct Case {
    const char* name;
    host::CvarRegistration variable;
    std::string value;
    std::string line;
};

// Nul gives its length, 3, because a string built from the bare literal would stop at the zero and
// hold just "a". A backslash comes out as \x5c, so a typed backslash can't be taken for the start
// of an escape. An empty description drops its parentheses, while an empty value or default shows
// as ''. Bounds read as plain decimals: 1e6f gives 1000000.
const Case kCases[] = {
    {"Bounded", variable("znq_scoretowin", "15", "Match score to win", true, 1, true, 50), "2",
     "znq_scoretowin = 2 (Match score to win), default 15, from 1 to 50"},
    {"Unbounded", variable("znq_ballgravity", "1", "Change ball gravity"), "0.5",
     "znq_ballgravity = 0.5 (Change ball gravity), default 1, no bounds"},
    {"MinimumOnly", variable("znq_x", "0", "", true, -2.5f), "3",
     "znq_x = 3, default 0, at least -2.5"},
    {"MaximumOnly", variable("znq_x", "0", "", false, 0, true, 1e6f), "3",
     "znq_x = 3, default 0, at most 1000000"},
    {"NoDescription", variable("znq_x", "1", ""), "1", "znq_x = 1, default 1, no bounds"},
    {"EmptyValueAndDefault", variable("znq_x", "", "About"), "",
     "znq_x = '' (About), default '', no bounds"},
    {"ControlBytes", variable("znq_x", "\x1b", "tab\there"), "a\x1b[2Jb\x7f",
     "znq_x = a\\x1b[2Jb\\x7f (tab\\x09here), default \\x1b, no bounds"},
    {"Nul", variable("znq_x", "", ""), std::string("a\0b", 3),
     "znq_x = a\\x00b, default '', no bounds"},
    {"Backslash", variable("znq_x", "d:\\", ""), "c:\\dir",
     "znq_x = c:\\x5cdir, default d:\\x5c, no bounds"},
    {"NotUtf8", variable("znq_x", "0", ""), "\xff\xc0\xaf",
     "znq_x = \\xff\\xc0\\xaf, default 0, no bounds"},
    {"Utf8Kept", variable("znq_x", "\xc3\xa9", "\xe2\x82\xac"), "gr\xc3\xbc\xc3\x9f",
     "znq_x = gr\xc3\xbc\xc3\x9f (\xe2\x82\xac), default \xc3\xa9, no bounds"},
    {"ControlByteInName", variable("znq\x1bx", "1", ""), "1",
     "znq\\x1bx = 1, default 1, no bounds"},
    {"LongValueWhole", variable("znq_x", "0", std::string(200, 'd')), std::string(1000, 'v'),
     "znq_x = " + std::string(1000, 'v') + " (" + std::string(200, 'd') +
         "), default 0, no bounds"},
};

class ConsoleVariableLine : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(ConsoleVariableLine, ShowsTheVariableSafelyAndWhole) {
    const Case& c = GetParam();
    EXPECT_EQ(host::consoleVariableLine(c.variable, c.value), c.line);
}

// caseName supplies the instance names, which GoogleTest requires to be unique and made of
// letters, digits and underscores, so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Lines, ConsoleVariableLine, ::testing::ValuesIn(kCases), caseName);

TEST(HeldValueLine, SaysWhichBoundHeldTheValueGiven) {
    EXPECT_EQ(host::heldValueLine("znq_scoretowin", "99", {50, host::HeldAt::maximum}),
              "znq_scoretowin 99: held at the maximum, 50");
    // The given text is repeated as typed, so -1e40, which no float can hold, still appears
    // unchanged beside the bound that replaced it.
    EXPECT_EQ(host::heldValueLine("znq_scoretowin", "-1e40", {1, host::HeldAt::minimum}),
              "znq_scoretowin -1e40: held at the minimum, 1");
    EXPECT_EQ(host::heldValueLine("znq_x", "9\x1b", {0.25f, host::HeldAt::maximum}),
              "znq_x 9\\x1b: held at the maximum, 0.25");
}
