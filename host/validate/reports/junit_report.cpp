#include "validate/reports/junit_report.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <type_traits>

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <pugixml.hpp>

#include "pluginsdk/quoted.h"
#include "validate/reports/hidden_controls.h"

namespace host::validate {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the UTF-8 sequence at the start of `s` when it is a valid
// one of an XML character, else 0: U+FFFE and U+FFFF are none.
std::size_t xmlCharacterLength(std::string_view s) {
    const std::size_t length = utf8Length(s);
    if (length == 3 && s.substr(0, 2) == "\xEF\xBF" && static_cast<unsigned char>(s[2]) >= 0xBE)
        return 0;
    return length;
}

std::string seconds(double s) {
    return fmt::format("{:.3f}", s);
}

void addProperty(pugi::xml_node properties, const char* name, const std::string& value) {
    pugi::xml_node property = properties.append_child("property");
    property.append_attribute("name") = name;
    property.append_attribute("value") = xmlText(value).c_str();
}

void addText(pugi::xml_node parent, const char* name, const std::string& text) {
    if (text.empty()) return;
    parent.append_child(name).text() = xmlText(text).c_str();
}

// failure for a broken promise, error for a check that could not finish,
// as the tally counts them.
const char* resultElement(Outcome outcome) {
    if (outcome == Outcome::passed) return nullptr;
    if (isSkip(outcome)) return "skipped";
    return isUnfinished(outcome) ? "error" : "failure";
}

void addResult(pugi::xml_node testcase, const CheckRun& run) {
    const char* element = resultElement(run.outcome);
    if (!element) return;
    pugi::xml_node result = testcase.append_child(element);
    const std::string detail = xmlText(run.detail);
    result.append_attribute("message") = detail.c_str();
    if (isSkip(run.outcome)) return;
    result.append_attribute("type") = std::string(outcomeName(run.outcome)).c_str();
    result.text() = detail.c_str();
}

struct TextWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// A reader turns a carriage return in the file into a line feed: written as
// a character reference, it reads back as itself. The writer puts none of
// its own in, so each is one of a text's.
std::string withCarriageReturnsKept(std::string_view xml) {
    std::string out;
    out.reserve(xml.size());
    for (const char c : xml) {
        if (c == '\r')
            out += "&#13;";
        else
            out += c;
    }
    return out;
}

void setCounts(pugi::xml_node node, const Tally& c, double time) {
    node.append_attribute("tests") = c.total();
    node.append_attribute("failures") = c.failed - c.unfinished;
    node.append_attribute("errors") = c.unfinished;
    node.append_attribute("skipped") = c.skipped;
    node.append_attribute("time") = seconds(time).c_str();
}

// The options the list of options reports, each as its text; a fraction
// in at most six significant digits.
void addOptionProperties(pugi::xml_node properties, const Options& options) {
    forEachOption(options, [&](const OptionField& field, const auto& value) {
        if (!field.reported) return;
        const std::string name(field.name);
        if constexpr (std::is_floating_point_v<std::decay_t<decltype(value)>>)
            addProperty(properties, name.c_str(), fmt::format("{:g}", value));
        else if constexpr (std::is_integral_v<std::decay_t<decltype(value)>>)
            addProperty(properties, name.c_str(), std::to_string(value));
        else
            addProperty(properties, name.c_str(), value.string());
    });
}

}  // namespace

std::string xmlText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto c = static_cast<unsigned char>(bytes[0]);
        std::size_t taken = 1;
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            out += "\xE2\x90";
            out += static_cast<char>(0x80 + c);
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t length = xmlCharacterLength(bytes); length != 0) {
            out += bytes.substr(0, length);
            taken = length;
        } else {
            out += kReplacement;
        }
        bytes.remove_prefix(taken);
    }
    return out;
}

std::string junitFileProblem(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) return "it is a folder";
    // Appending leaves a file that is there as it is until the report
    // replaces it.
    std::FILE* f = std::fopen(file.string().c_str(), "ab");
    if (!f) return std::strerror(errno);
    std::fclose(f);
    return {};
}

void writeJunit(const std::filesystem::path& file, const RunReport& report) {
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";

    std::vector<CheckRun> runs = report.runs;
    if (!report.refused.empty()) {
        // No check ran: one error says why, so CI cannot take it for a pass.
        runs.insert(runs.begin(), {nullptr, Outcome::crashed, report.refused, 0, {}, {}});
    }
    const Tally counts = tally(runs);
    pugi::xml_node suites = document.append_child("testsuites");
    suites.append_attribute("name") = "zanquil-host validate";
    setCounts(suites, counts, report.seconds);

    pugi::xml_node suite = suites.append_child("testsuite");
    const std::string module = xmlText(report.options.module.string());
    suite.append_attribute("name") = module.c_str();
    setCounts(suite, counts, report.seconds);
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    suite.append_attribute("timestamp") = fmt::format("{:%Y-%m-%dT%H:%M:%S}", now).c_str();
    pugi::xml_node properties = suite.append_child("properties");
    addProperty(properties, "platform", std::string(kPlatform));
    addOptionProperties(properties, report.options);
    const std::string jobs(runModeOptionName(report.mode, report.mode.jobs));
    addProperty(properties, jobs.c_str(), std::to_string(report.jobs));

    for (const CheckRun& run : runs) {
        pugi::xml_node testcase = suite.append_child("testcase");
        const std::string name = run.check ? std::string(run.check->name) : "module";
        testcase.append_attribute("name") = name.c_str();
        testcase.append_attribute("classname") = "zanquil-host validate";
        testcase.append_attribute("time") = seconds(run.seconds).c_str();
        if (run.check) {
            addProperty(testcase.append_child("properties"), "description",
                        std::string(run.check->promise));
        }
        addResult(testcase, run);
        addText(testcase, "system-out", run.output);
        addText(testcase, "system-err", run.errors);
    }
    TextWriter writer;
    document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out) out << xmlReferencingHidden(withCarriageReturnsKept(writer.text));
    out.close();
    if (!out)
        throw std::runtime_error(fmt::format("cannot write the JUnit report {}: {}", file.string(),
                                             std::strerror(errno)));
}

}  // namespace host::validate
