#include "validator.h"

#include <chrono>
#include <optional>
#include <ostream>

#include <fmt/format.h>

#include "check_channel.h"
#include "child_process.h"
#include "child_request.h"
#include "module_file_check.h"
#include "output_excerpt.h"

namespace host::validate {

namespace {

// How the check came out, from the child's end and what it told.
void judge(CheckRun& run, const ChildResult& child, const std::optional<CheckResult>& told,
           const Options& options) {
    if (child.timedOut) {
        run.outcome = Outcome::timedOut;
        run.detail = fmt::format("timed out after {:g} s", options.checkTimeoutSeconds);
    } else if (child.overMemory) {
        run.outcome = Outcome::failed;
        run.detail = fmt::format("used more than {} MiB", options.checkMemoryMib);
    } else if (!told) {
        run.outcome = Outcome::crashed;
        run.detail = "the check's process ended with " + child.ending + " before giving a result";
    } else if (!child.exitedNormally || child.exitCode != (told->passed ? 0 : 1)) {
        run.outcome = Outcome::crashed;
        run.detail = fmt::format("the check's process ended with {} after giving its result: {}",
                                 child.ending, told->detail);
    } else {
        run.outcome = told->passed ? Outcome::passed : Outcome::failed;
        run.detail = told->detail;
    }
}

void writeExcerpt(std::string_view stream, const std::string& text, std::ostream& out) {
    for (const std::string& line : outputExcerpt(text))
        out << "  " << stream << ": " << line << '\n';
}

}  // namespace

CheckRun runCheckInChild(const Check& check, const Options& options,
                         const std::filesystem::path& program) {
    const auto started = std::chrono::steady_clock::now();
    const ChildRequest request{newSecret(), std::string(check.name), options};
    const ChildResult child = runChild({program, {"validate"}, kChildOption, writeRequest(request)},
                                       {options.checkTimeoutSeconds, options.checkMemoryMib << 20});
    CheckRun run;
    run.check = &check;
    judge(run, child, findResult(request.secret, child.told), options);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.output = child.output;
    run.errors = child.errors;
    return run;
}

CheckRun runCheckHere(const Check& check, const Options& options) {
    const auto started = std::chrono::steady_clock::now();
    const CheckResult result = runCheck(check, options);
    CheckRun run;
    run.check = &check;
    run.outcome = result.passed ? Outcome::passed : Outcome::failed;
    run.detail = result.detail;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return run;
}

void writeRun(const CheckRun& run, std::ostream& out) {
    const char* word = run.outcome == Outcome::passed    ? "PASS"
                       : run.outcome == Outcome::skipped ? "SKIP"
                                                         : "FAIL";
    out << word << ' ' << run.check->name << ": " << oneLine(run.detail) << '\n';
    if (isFailure(run.outcome)) {
        writeExcerpt("stdout", run.output, out);
        writeExcerpt("stderr", run.errors, out);
    }
    out << std::flush;
}

int runCheckForParent(const std::string& channelName, std::ostream& errors) {
    std::optional<ChildRequest> request;
    std::optional<ChildChannel> channel;
    try {
        channel.emplace(channelName);
        request = readRequest(channel->readRequest());
    } catch (const std::exception& e) {
        errors << "zanquil-host: " << e.what() << "; " << kChildOption
               << " is for the validator's own child processes\n";
        return 2;
    }
    const Check* check = findCheck(request->check);
    const CheckResult result =
        check ? runCheck(*check, request->options) : fail("no check named " + request->check);
    channel->write(resultLine(request->secret, result));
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
        CheckRun run;
        run.check = &check;
        try {
            run = mode.inProcess ? runCheckHere(check, options)
                                 : runCheckInChild(check, options, selfPath());
        } catch (const std::exception& e) {
            run.outcome = Outcome::crashed;
            run.detail = std::string("could not be run: ") + e.what();
        }
        if (isFailure(run.outcome))
            ++failed;
        else if (run.outcome == Outcome::passed)
            ++passed;
        if (run.outcome == Outcome::passed && mode.onlyFailed) continue;
        writeRun(run, out);
    }
    out << passed << " passed, " << failed << " failed" << std::endl;
    return failed == 0 ? 0 : 1;
}

}  // namespace host::validate
