// Words from outside quoted in a message: control and non-UTF-8 bytes
// escaped, NUL kept visible, long words cut.
#include <string>

#include <gtest/gtest.h>

#include "pluginsdk/quoted.h"
#include "scenario/scenario.h"
#include "thrown_message.h"

namespace {

struct Case {
    std::string word;
    std::string shown;
};

class Quoted : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(Quoted, ShowsTheWordSafely) {
    EXPECT_EQ(host::quoted(GetParam().word), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Words, Quoted,
    ::testing::Values(
        Case{"plain", "'plain'"}, Case{"", "''"}, Case{"\x1a", "'\\x1a'"},
        Case{std::string("a\0b", 3), "'a\\x00b'"}, Case{"tab\there", "'tab\\x09here'"},
        Case{"\x7f", "'\\x7f'"}, Case{"back\\slash", "'back\\x5cslash'"},
        Case{"\xff\xfe", "'\\xff\\xfe'"},
        // Well-formed UTF-8 stays as it is.
        Case{"gr\xc3\xbc\xc3\x9f", "'gr\xc3\xbc\xc3\x9f'"}, Case{"\xe2\x82\xac", "'\xe2\x82\xac'"},
        Case{"\xf0\x9f\x98\x80", "'\xf0\x9f\x98\x80'"},
        // The C1 control characters are control bytes too; the letter after them is not.
        Case{"\xc2\x9b"
             "2J",
             "'\\xc2\\x9b2J'"},
        Case{"\xc2\x80", "'\\xc2\\x80'"}, Case{"\xc2\xa0", "'\xc2\xa0'"},
        // The controls of direction and the line and paragraph separators
        // reorder or break the line a reader sees; their neighbours stay.
        Case{"\xd8\x9c", "'\\xd8\\x9c'"}, Case{"\xe2\x80\x8e", "'\\xe2\\x80\\x8e'"},
        Case{"\xe2\x80\x8f", "'\\xe2\\x80\\x8f'"}, Case{"\xe2\x80\xa8", "'\\xe2\\x80\\xa8'"},
        Case{"\xe2\x80\xa9", "'\\xe2\\x80\\xa9'"}, Case{"\xe2\x80\xaa", "'\\xe2\\x80\\xaa'"},
        Case{"\xe2\x80\xae", "'\\xe2\\x80\\xae'"}, Case{"\xe2\x81\xa6", "'\\xe2\\x81\\xa6'"},
        Case{"\xe2\x81\xa9", "'\\xe2\\x81\\xa9'"},
        Case{"\xd8\x9b\xe2\x80\x8d\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
             "'\xd8\x9b\xe2\x80\x8d\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa'"},
        // Overlong, surrogate, beyond U+10FFFF, cut short.
        Case{"\xc0\xaf", "'\\xc0\\xaf'"}, Case{"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
        Case{"\xf4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"}, Case{"\xe2\x82", "'\\xe2\\x82'"},
        // Cut after 64 bytes, with the length it had.
        Case{std::string(64, 'w'), "'" + std::string(64, 'w') + "'"},
        Case{std::string(10'000'000, 'w'), "'" + std::string(64, 'w') + "'... (10000000 bytes)"}));

TEST(QuotedInMessages, AScenarioWordIsShownEscapedAndCut) {
    const auto errorOf = [](const std::string& text) {
        return thrownMessage<host::ScenarioError>(
            [&] { host::parseScenarioText(text, "play.match"); });
    };
    EXPECT_EQ(
        errorOf(std::string("goal \0\x1a", 7)),
        "play.match:1: side '\\x00\\x1a' is not a whole number from 0 to 1 (usage: goal 0|1)");
    const std::string message = errorOf(std::string(500'000, 'q'));
    EXPECT_EQ(message,
              "play.match:1: unknown command '" + std::string(64, 'q') + "'... (500000 bytes)");
}
