#include "validator.h"

#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "child_process.h"
#include "module_file_check.h"

namespace host::validate {

namespace {

constexpr std::string_view kResultPrefix = "zanquil-validate-result: ";

// A detail fits on its line.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

std::vector<std::string> childArguments(const std::string& name, const Options& options) {
    return {"validate",
            "--module",
            options.module.string(),
            "--cycles",
            std::to_string(options.cycles),
            "--seed",
            std::to_string(options.seed),
            "--load-time-limit",
            fmt::format("{:g}", options.loadTimeLimitMs),
            kChildOption,
            name};
}

// The check's result as its child process told it. The module may write to
// standard output too, so only the last marked line counts.
CheckResult runInChild(const Check& check, const Options& options) {
    const ChildResult child = runChild(selfPath(), childArguments(std::string(check.name), options),
                                       options.checkTimeoutSeconds);
    if (child.timedOut)
        return fail(fmt::format("timed out after {:g} s", options.checkTimeoutSeconds));
    std::istringstream lines(child.output);
    std::optional<CheckResult> told;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(kResultPrefix)) continue;
        const std::string rest = line.substr(kResultPrefix.size());
        if (rest.starts_with("PASS "))
            told = pass(rest.substr(5));
        else if (rest.starts_with("FAIL "))
            told = fail(rest.substr(5));
    }
    const bool clean = child.exitedNormally && child.exitCode == (told && told->passed ? 0 : 1);
    if (!told)
        return fail("the check's process ended with " + child.ending + " before giving a result");
    if (!clean) return fail(told->detail + "; then the check's process ended with " + child.ending);
    return *told;
}

}  // namespace

int runCheckForParent(const std::string& name, const Options& options, std::ostream& out) {
    const Check* check = findCheck(name);
    const CheckResult result = check ? runCheck(*check, options) : fail("no check named " + name);
    out << kResultPrefix << (result.passed ? "PASS " : "FAIL ") << oneLine(result.detail)
        << std::endl;
    return result.passed ? 0 : 1;
}

void listChecks(std::ostream& out) {
    for (const Check& check : allChecks()) out << check.name << ": " << check.promise << '\n';
}

int validate(const Options& options, const RunMode& mode, std::ostream& out) {
    // A module file refused before it is opened would fail every check
    // alike, and in the parent it is safe to look at: one line says so.
    try {
        checkModuleFile(options.module);
    } catch (const LoadError& e) {
        out << "cannot load module " << oneLine(e.what()) << std::endl;
        return 1;
    }
    int passed = 0;
    int failed = 0;
    for (const Check& check : allChecks()) {
        CheckResult result;
        try {
            result = mode.inProcess ? runCheck(check, options) : runInChild(check, options);
        } catch (const std::exception& e) {
            result = fail(std::string("could not be run: ") + e.what());
        }
        ++(result.passed ? passed : failed);
        if (result.passed && mode.onlyFailed) continue;
        out << (result.passed ? "PASS " : "FAIL ") << check.name << ": " << oneLine(result.detail)
            << std::endl;
    }
    out << passed << " passed, " << failed << " failed" << std::endl;
    return failed == 0 ? 0 : 1;
}

}  // namespace host::validate
