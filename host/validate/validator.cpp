/*
 * Runs the chosen checks on a module and reports them as lines, JSON or a JUnit file. validate
 * looks at the module file first, then passes each planned check to runOne, which plays it in this
 * process or in a child. The child enters through runCheckForParent and prints one marked result
 * line, which runInChild picks out of the captured output and holds against the exit code.
 * Finished runs come back in planned order to be counted, printed and stored in the RunReport that
 * the reports are written from at the end.
 */
#include "validator.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "child_process.h"
#include "exit_status.h"
#include "json_report.h"
#include "junit_report.h"
#include "module_file_check.h"
#include "reproducer.h"
#include "side_by_side.h"

namespace host::validate {

namespace {

// Written by runCheckForParent and looked for by runInChild at the start of a line, so both sides
// must keep the same text.
constexpr std::string_view kResultPrefix = "zanquil-validate-result: ";

// A detail fits on its line.
std::string oneLine(std::string text) {
    // A line break left in a result would cut it short for the parent, which reads line by line
    // and would take the remainder for captured output.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// An option missing from this list does not reach the child's command line. The check's time limit
// is not among them because the parent enforces it through runChild.
std::vector<std::string> childArguments(const std::string& name, const Options& options,
                                        const RunMode& mode) {
    std::vector<std::string> arguments = {"validate",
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
    // The child writes the reproducer itself, so it has to be told the folder.
    if (!mode.reproDir.empty()) {
        arguments.push_back("--repro");
        arguments.push_back(mode.reproDir.string());
    }
    return arguments;
}

// The check's result as its child process told it. The module may write to
// standard output too, so only the last marked line counts; the rest is
// the check's captured output.
CheckRun runInChild(const Check& check, const Options& options, const RunMode& mode) {
    const ChildResult child =
        runChild(selfPath(), childArguments(std::string(check.name), options, mode),
                 options.checkTimeoutSeconds);
    // Starts as crashed, so the paths below for a missing result or a disagreeing exit code need
    // to set only the detail.
    CheckRun run{&check, Outcome::crashed, {}, 0, {}, {}};
    std::istringstream lines(child.output);
    std::optional<CheckResult> told;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(kResultPrefix)) {
            // At eof the last line had no line break, so none is added and the captured text stays
            // as the child wrote it.
            run.output += line + (lines.eof() ? "" : "\n");
            continue;
        }
        std::string rest = line.substr(kResultPrefix.size());
        // A Windows child writes its lines in text mode.
        if (rest.ends_with('\r')) rest.pop_back();
        // Both words are five characters long with their space: "FAIL bad seed" leaves "bad seed".
        // A marked line with neither word changes nothing.
        if (rest.starts_with("PASS "))
            told = pass(rest.substr(5));
        else if (rest.starts_with("FAIL "))
            told = fail(rest.substr(5));
    }
    // Tested before the told result, so a check that printed PASS and then hung still counts as
    // timed out.
    if (child.timedOut) {
        run.outcome = Outcome::timedOut;
        run.detail = fmt::format("timed out after {:g} s", options.checkTimeoutSeconds);
        return run;
    }
    // The code must match what runCheckForParent returns: 0 after PASS, 1 after FAIL. A PASS line
    // followed by exit code 1 is therefore reported as a crash.
    const bool clean = child.exitedNormally && child.exitCode == (told && told->passed ? 0 : 1);
    if (!told) {
        run.detail = "the check's process ended with " + child.ending + " before giving a result";
    } else if (!clean) {
        run.detail = told->detail + "; then the check's process ended with " + child.ending;
    } else {
        run.outcome = told->passed ? Outcome::passed : Outcome::failed;
        run.detail = told->detail;
    }
    return run;
}

// Runs the check in this process; a failure that shows in play leaves its
// reproducer in the mode's folder, named at the end of the detail.
CheckResult runCheckHere(const Check& check, const Options& options, const RunMode& mode) {
    CheckResult result = runCheck(check, options);
    if (result.passed || !result.reproduction || mode.reproDir.empty()) return result;
    try {
        const auto file =
            writeReproducer(mode.reproDir, check.name, options.module, *result.reproduction);
        result.detail += "; reproducer: " + file.string();
    } catch (const std::exception& e) {
        // A reproducer that cannot be written only adds to the detail; the check's own failure
        // stands.
        result.detail += std::string("; no reproducer: ") + e.what();
    }
    return result;
}

// Turns a std::exception into a crashed run of this check alone. Let through, it would be rethrown
// by runSideBySide and end the whole run.
CheckRun runOne(const PlannedCheck& planned, const Options& options, const RunMode& mode) {
    const Check& check = *planned.check;
    if (planned.skipped) return {&check, Outcome::skipped, std::string(kSkippedDetail), 0, {}, {}};
    const auto start = std::chrono::steady_clock::now();
    CheckRun run{&check, Outcome::failed, {}, 0, {}, {}};
    try {
        if (mode.inProcess) {
            CheckResult result = runCheckHere(check, options, mode);
            run.outcome = result.passed ? Outcome::passed : Outcome::failed;
            run.detail = std::move(result.detail);
        } else {
            run = runInChild(check, options, mode);
        }
    } catch (const std::exception& e) {
        run.outcome = Outcome::crashed;
        run.detail = std::string("could not be run: ") + e.what();
    }
    // Set here for both ways of running, as runInChild leaves the seconds at zero; a run that
    // threw is timed too.
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

// Crashed and timed out checks read FAIL as well; their detail tells them apart.
std::string_view lineWord(Outcome outcome) {
    if (outcome == Outcome::passed) return "PASS";
    if (outcome == Outcome::skipped) return "SKIP";
    return "FAIL";
}

// The reports beside the lines; false when the JUnit file cannot be written.
bool writeReports(const RunReport& report, std::ostream& out, std::ostream& errors) {
    // Comes before the JUnit file, so a failure to write that file does not cost the JSON
    // document.
    if (report.mode.json) writeJson(out, report);
    if (report.mode.junit.empty()) return true;
    try {
        writeJunit(report.mode.junit, report);
    } catch (const std::exception& e) {
        errors << "zanquil-host: " << e.what() << std::endl;
        return false;
    }
    return true;
}

}  // namespace

int runCheckForParent(const std::string& name, const Options& options, const RunMode& mode,
                      std::ostream& out) {
    // An unknown name becomes a failed result, so the parent gets a reason rather than a child
    // that ended without one.
    const Check* check = findCheck(name);
    const CheckResult result =
        check ? runCheckHere(*check, options, mode) : fail("no check named " + name);
    out << kResultPrefix << (result.passed ? "PASS " : "FAIL ") << oneLine(result.detail)
        << std::endl;
    return result.passed ? 0 : 1;
}

void listChecks(std::ostream& out) {
    for (const Check& check : allChecks()) out << check.name << ": " << check.promise << '\n';
}

// Returns 0 when no check failed, 1 when one did or the module file was refused, and kOutputFailed
// when a report could not be written, whatever the checks gave.
int validate(const Options& options, const RunMode& mode, std::ostream& out, std::ostream& errors) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<PlannedCheck> planned = plannedChecks(mode.selection);
    // Skipped checks take no share of the default: ten planned with three skipped on sixteen cores
    // gives seven jobs.
    std::size_t toRun = 0;
    for (const PlannedCheck& p : planned) toRun += !p.skipped;
    // One module loaded into one process at a time: in-process checks queue.
    const unsigned jobs = mode.inProcess ? 1 : mode.jobs ? mode.jobs : defaultJobs(toRun);
    RunReport report{options, mode, jobs, {}, 0, {}};
    // A module file refused before it is opened would fail every check
    // alike, and in the parent it is safe to look at: one line says so.
    try {
        checkModuleFile(options.module);
    } catch (const LoadError& e) {
        report.refused = "cannot load module " + oneLine(e.what());
        if (!mode.json) out << report.refused << std::endl;
        // The reports are still written, with the refusal and no runs.
        return writeReports(report, out, errors) ? 1 : exit_status::kOutputFailed;
    }
    int passed = 0;
    int failed = 0;
    int skipped = 0;
    // The second callback runs on this thread, one result at a time, so the counters, out and
    // report.runs need no lock.
    runSideBySide<CheckRun>(
        planned.size(), jobs, [&](std::size_t i) { return runOne(planned[i], options, mode); },
        [&](std::size_t, CheckRun& run) {
            // Counted before the choice of what to show, so the closing line includes passes that
            // only-failed hides.
            ++(run.outcome == Outcome::passed    ? passed
               : run.outcome == Outcome::skipped ? skipped
                                                 : failed);
            const bool shown = isFailure(run.outcome) || !mode.onlyFailed;
            if (!mode.json && shown) {
                out << lineWord(run.outcome) << ' ' << run.check->name << ": "
                    << oneLine(run.detail) << std::endl;
            }
            // Moved from last, since the printing above still reads the run.
            report.runs.push_back(std::move(run));
        });
    if (!mode.json) {
        out << passed << " passed, " << failed << " failed";
        if (skipped > 0) out << ", " << skipped << " skipped";
        out << std::endl;
    }
    // Taken before the reports are written, because they are handed this figure.
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!writeReports(report, out, errors)) return exit_status::kOutputFailed;
    return failed == 0 ? 0 : 1;
}

}  // namespace host::validate
