// The validator's parts that a check's child depends on: the request read
// back as written, a result found only with its secret, and a module's
// output made safe to show; and each option of their list reaching the
// request and the reports.
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "case_name.h"
#include "validate/channel/child_channel.h"
#include "validate/channel/child_request.h"
#include "validate/isolation/child_output.h"
#include "validate/reports/json_report.h"
#include "validate/reports/junit_report.h"
#include "validate/reports/output_excerpt.h"

namespace {

using namespace host::validate;

std::vector<OptionField> optionFields() {
    Options options;
    std::vector<OptionField> fields;
    forEachOption(options, [&](const OptionField& field, auto&) { fields.push_back(field); });
    return fields;
}

// The defaults but for the option at `which` in their list.
Options withOneMoved(std::size_t which) {
    Options options;
    std::size_t at = 0;
    forEachOption(options, [&](const OptionField&, auto& value) {
        using Value = std::decay_t<decltype(value)>;
        if (at++ != which) return;
        if constexpr (std::is_same_v<Value, std::filesystem::path>)
            value = "/moved/module";
        else if constexpr (std::is_same_v<Value, bool>)
            value = !value;
        else
            value = static_cast<Value>(value * 3 + 1);
    });
    return options;
}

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

    // Each option of their list by itself, carried by its name.
    const std::vector<OptionField> fields = optionFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        request.options = withOneMoved(i);
        EXPECT_NE(request.options, Options{}) << fields[i].name;
        const std::string text = writeRequest(request);
        EXPECT_NE(text.find(fmt::format("\n{} ", fields[i].name)), std::string::npos) << text;
        EXPECT_EQ(readRequest(text), request) << fields[i].name;
    }
}

// A report's options of a run with these, each as its text.
using ReportedOptions = std::map<std::string, std::string>;

ReportedOptions jsonOptions(const Options& options) {
    const RunMode mode;
    std::ostringstream out;
    writeJson(out, {options, mode, 1, {}, 0, {}});
    const nlohmann::json document = nlohmann::json::parse(out.str());
    ReportedOptions reported;
    for (const auto& [name, value] : document.at("options").items()) reported[name] = value.dump();
    return reported;
}

ReportedOptions junitProperties(const Options& options) {
    const RunMode mode;
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / "options_report.xml";
    writeJunit(file, {options, mode, 1, {}, 0, {}});
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file(file.string().c_str()));
    std::filesystem::remove(file);
    ReportedOptions reported;
    for (const pugi::xml_node property :
         document.child("testsuites").child("testsuite").child("properties").children("property"))
        reported[property.attribute("name").value()] = property.attribute("value").value();
    return reported;
}

// The JSON report's options are exactly those both lists report, the
// checks' and the run mode's, each named once across the two.
TEST(OptionList, GivesTheJsonReportEveryReportedOptionOfBothLists) {
    std::set<std::string> names;
    std::set<std::string> reported;
    const auto collect = [&](const OptionField& field, const auto&) {
        EXPECT_TRUE(names.insert(std::string(field.name)).second) << field.name;
        if (field.reported) reported.insert(std::string(field.name));
    };
    const Options options;
    const RunMode mode;
    forEachOption(options, collect);
    forEachRunModeOption(mode, collect);
    std::set<std::string> inJson;
    for (const auto& [name, value] : jsonOptions(Options{})) inJson.insert(name);
    EXPECT_EQ(inJson, reported);
}

// Each option the list reports is in both reports, by its name, and shows
// its own value there: a change of it changes that entry and no other.
TEST(OptionList, ReachesBothReportsOptionByOption) {
    const std::vector<OptionField> fields = optionFields();
    const ReportedOptions json = jsonOptions(Options{});
    const ReportedOptions junit = junitProperties(Options{});
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string name(fields[i].name);
        const Options moved = withOneMoved(i);
        for (const auto& [report, before, after] :
             {std::tuple{"json", json, jsonOptions(moved)},
              std::tuple{"junit", junit, junitProperties(moved)}}) {
            EXPECT_EQ(after.contains(name), fields[i].reported) << report << ": " << name;
            ReportedOptions expected = before;
            expected.erase(name);
            ReportedOptions others = after;
            others.erase(name);
            EXPECT_EQ(others, expected) << report << ": " << name;
            if (fields[i].reported) {
                EXPECT_NE(after.at(name), before.at(name)) << report << ": " << name;
            }
        }
    }
}

// What a check's process wrote holding a character the escaping rule hides:
// each report writes it as its own reference, and reads it back as it was.
TEST(Reports, WriteEveryHiddenCharacterAsAReference) {
    const Check check{"cvars", "registers", nullptr, ModuleUse::loads};
    const Options options;
    const RunMode mode;
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "hidden.xml";
    for (const auto& [character, code] :
         std::vector<std::pair<std::string, unsigned>>{{"\xc2\x85", 0x85},
                                                       {"\xd8\x9c", 0x61C},
                                                       {"\xe2\x80\x8e", 0x200E},
                                                       {"\xe2\x80\x8f", 0x200F},
                                                       {"\xe2\x80\xa8", 0x2028},
                                                       {"\xe2\x80\xa9", 0x2029},
                                                       {"\xe2\x80\xaa", 0x202A},
                                                       {"\xe2\x80\xae", 0x202E},
                                                       {"\xe2\x81\xa6", 0x2066},
                                                       {"\xe2\x81\xa9", 0x2069}}) {
        const std::string output = "left" + character + "right";
        const RunReport report{
            options,
            mode,
            1,
            {{.check = &check, .outcome = Outcome::failed, .detail = "d", .output = output}},
            0,
            {}};
        std::ostringstream json;
        writeJson(json, report);
        EXPECT_EQ(json.str().find(character), std::string::npos) << code;
        EXPECT_NE(json.str().find(fmt::format("left\\u{:04x}right", code)), std::string::npos)
            << json.str();
        EXPECT_EQ(nlohmann::json::parse(json.str())["checks"][0]["output"], output) << code;
        writeJunit(file, report);
        std::ostringstream xml;
        xml << std::ifstream(file, std::ios::binary).rdbuf();
        EXPECT_EQ(xml.str().find(character), std::string::npos) << code;
        EXPECT_NE(xml.str().find(fmt::format("left&#x{:X};right", code)), std::string::npos)
            << xml.str();
        pugi::xml_document document;
        ASSERT_TRUE(document.load_file(file.string().c_str()));
        EXPECT_EQ(std::string(document.select_node("//system-out").node().text().get()), output)
            << code;
    }
    std::filesystem::remove(file);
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
        ExcerptCase{.name = "Nothing", .text = "", .maxLines = 5, .maxBytes = 100, .lines = {}},
        ExcerptCase{.name = "UnfinishedLine",
                    .text = "hello",
                    .maxLines = 5,
                    .maxBytes = 100,
                    .lines = {"hello"}},
        ExcerptCase{.name = "ControlBytes",
                    .text = std::string("\x1b[2J\tbell\a\\ \x9b\r\0end\n", 19),
                    .maxLines = 5,
                    .maxBytes = 100,
                    .lines = {"\\x1b[2J\\x09bell\\x07\\x5c \\x9b\\x0d\\x00end"}},
        ExcerptCase{.name = "ManyLines",
                    .text = "1\n2\n3\n4\n5\n",
                    .maxLines = 2,
                    .maxBytes = 100,
                    .lines = {"(3 earlier lines left out)", "4", "5"}},
        ExcerptCase{.name = "ByteBound",
                    .text = "aaaa\nbbbb\ncccc\n",
                    .maxLines = 5,
                    .maxBytes = 9,
                    .lines = {"(1 earlier lines left out)", "bbbb", "cccc"}},
        ExcerptCase{.name = "OneLongLine",
                    .text = "0123456789",
                    .maxLines = 5,
                    .maxBytes = 4,
                    .lines = {"...6789"}},
        // The first kept line began before the cut: one of those left out.
        ExcerptCase{.name = "CutBefore",
                    .text = "ail\nend\n",
                    .maxLines = 1,
                    .maxBytes = 100,
                    .lines = {"(8 earlier lines left out)", "end"},
                    .cutBefore = 7},
        ExcerptCase{.name = "CutBeforeAllShown",
                    .text = "end\n",
                    .maxLines = 5,
                    .maxBytes = 100,
                    .lines = {"(7 earlier lines left out)", "end"},
                    .cutBefore = 7}),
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
