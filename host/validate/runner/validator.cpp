#include "validate/runner/validator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <ostream>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "loader/dynamic_library.h"
#include "loader/module_file_check.h"
#include "pluginsdk/quoted.h"
#include "validate/channel/child_channel.h"
#include "validate/channel/child_request.h"
#include "validate/checks/progress_line.h"
#include "validate/checks/shards.h"
#include "validate/isolation/child_process.h"
#include "validate/isolation/starting_process.h"
#include "validate/isolation/syscall_filter.h"
#include "validate/reports/output_excerpt.h"
#include "validate/reports/report_formats.h"
#include "validate/reproducers/reproducer.h"
#include "validate/run/run_report.h"
#include "validate/runner/shard_runs.h"
#include "validate/runner/side_by_side.h"

namespace host::validate {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kInACopyDetail =
    "the check went on in a copy of its process that the module made";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A detail as every output shows it, the reports too: on one line (its own
// line breaks made spaces), and whatever of the module's it quotes (names,
// event names, what it threw) with its control bytes, a carriage return
// among them, and bytes that are no UTF-8 escaped. Escaping it again
// changes nothing.
std::string shownDetail(std::string detail) {
    std::ranges::replace(detail, '\n', ' ');
    return shownWhole(detail);
}

// How the check came out, from the child's end and what it told.
void judge(CheckRun& run, const ChildResult& child, const std::optional<CheckResult>& told,
           const Options& options) {
    const auto* exited = std::get_if<ending::Exited>(&child.ending);
    // The check is ended at its process's first refused call.
    std::optional<std::string> call = refusedCall(child.told);
    if (!call) call = refusedCall(child.toldByOthers);
    if (call) {
        run.outcome = Outcome::failed;
        run.detail = fmt::format("the module called {}, which a check refuses", *call);
        run.detail = shownDetail(run.detail);
        return;
    }
    // A told result counts only from a child whose status agrees with it.
    const bool statusAgrees =
        told && exited &&
        exited->status == static_cast<unsigned long>(childExitStatus(
                              told->passed ? ChildExit::passed : ChildExit::failed));
    if (std::holds_alternative<ending::TimedOut>(child.ending)) {
        run.outcome = Outcome::timedOut;
        run.detail = fmt::format("timed out after {:g} s", options.checkTimeoutSeconds);
    } else if (std::holds_alternative<ending::OverMemory>(child.ending)) {
        run.outcome = Outcome::failed;
        run.detail = fmt::format("used more than {} MiB", options.checkMemoryMib);
    } else if (std::holds_alternative<ending::Lost>(child.ending)) {
        run.outcome = Outcome::crashed;
        run.detail =
            "the check's supervisor ended before it could tell how the check's process ended";
    } else if (!told) {
        run.outcome = Outcome::crashed;
        run.detail = "the check's process ended with " + endingText(child.ending) +
                     " before giving a result";
    } else if (!statusAgrees) {
        run.outcome = Outcome::crashed;
        run.detail = fmt::format("the check's process ended with {} after giving its result: {}",
                                 endingText(child.ending), told->detail);
    } else {
        run.outcome = told->passed ? Outcome::passed : Outcome::failed;
        run.detail = told->detail;
    }
    run.detail = shownDetail(run.detail);
}

void writeExcerpt(std::string_view stream, const std::string& text, std::size_t linesCut,
                  std::ostream& out) {
    for (const std::string& line : outputExcerpt(text, 20, 2000, linesCut))
        out << "  " << stream << ": " << line << '\n';
}

// Runs the check in this process; a failure that shows in play leaves its
// reproducer in reproDir, named at the end of the detail.
CheckResult runCheckWithReproducer(const Check& check, const Options& options,
                                   const std::filesystem::path& reproDir,
                                   const std::string& startedAs) {
    CheckResult result = runCheck(check, options);
    result.detail = shownDetail(std::move(result.detail));
    if (result.passed || !result.reproduction || reproDir.empty()) return result;
    try {
        const auto file =
            writeReproducer(reproDir, check.name, options.module, *result.reproduction,
                            startedAs.empty() ? "zanquil-host" : startedAs);
        result.detail += "; reproducer: " + file.string();
    } catch (const std::exception& e) {
        result.detail += std::string("; no reproducer: ") + e.what();
    }
    return result;
}

// In-process, a module that forked may have left its copy to carry on with
// the run while it ends the first process as it likes: the copy says so
// and ends that process, so that its status can be no pass.
CheckRun runHere(const Check& check, const Options& options, const RunMode& mode,
                 std::ostream& out) {
    const StartingProcess starter;
    CheckRun run = runCheckHere(check, options, mode.reproDir, mode.startedAs);
    if (starter.isThis()) return run;
    run.outcome = Outcome::crashed;
    run.detail = std::string(kInACopyDetail) + "; the validator's own process is ended";
    writeRun(run, mode.json ? std::cerr : out);
    starter.endFromCopy();
    std::_Exit(childExitStatus(ChildExit::inACopy));
}

CheckRun runPlanned(const PlannedCheck& planned, const Options& options, const RunMode& mode,
                    std::ostream& out) {
    const Check& check = *planned.check;
    if (planned.skipped)
        return {
            .check = &check, .outcome = Outcome::skipped, .detail = std::string(kSkippedDetail)};
    try {
        if (mode.inProcess) return runHere(check, options, mode, out);
        const unsigned cores = defaultJobs(std::numeric_limits<std::size_t>::max());
        const unsigned shards = shardsFor(check, options, mode.jobs ? mode.jobs : cores);
        CheckRun run =
            shards > 1
                ? runShards(check, options, shards, selfPath(), mode.reproDir, mode.startedAs)
                : runCheckInChild(check, options, selfPath(), mode.reproDir, mode.startedAs);
        // A process killed while it showed its progress never blanked it.
        if (options.progress && run.outcome != Outcome::passed) clearProgressLine();
        return run;
    } catch (const std::exception& e) {
        return {.check = &check,
                .outcome = Outcome::crashed,
                .detail = shownDetail(std::string("could not be run: ") + e.what())};
    }
}

// What each check a refused module leaves reports.
constexpr std::string_view kNotRunDetail = "not run: the module is refused";
// The last line of a run in which no check ran.
constexpr std::string_view kNothingRan = "no check ran: --skip left out every check chosen";

CheckRun notRun(const Check& check) {
    return {.check = &check, .outcome = Outcome::notRun, .detail = std::string(kNotRunDetail)};
}

// The reports beside the lines; false when one cannot be written.
bool writeReports(const RunReport& report, std::ostream& out, std::ostream& errors) {
    for (const ReportFormat& format : reportFormats()) {
        if (!format.asked(report.mode)) continue;
        try {
            format.write(out, report);
        } catch (const std::exception& e) {
            errors << "zanquil-host: " << e.what() << std::endl;
            return false;
        }
    }
    return true;
}

}  // namespace

CheckRun runCheckInChild(const Check& check, const Options& options,
                         const std::filesystem::path& program,
                         const std::filesystem::path& reproDir, const std::string& startedAs) {
    const auto started = Clock::now();
    const ChildRequest request{newSecret(), std::string(check.name), options, reproDir, startedAs};
    const ChildResult child = runChild(
        {program, {"validate"}, kChildOption, writeRequest(request), std::string(kRefusedMarker)},
        {options.checkTimeoutSeconds, options.checkMemoryMib << 20});
    CheckRun run;
    run.check = &check;
    judge(run, child, findResult(request.secret, child.told), options);
    run.seconds = secondsSince(started);
    run.output = child.output;
    run.errors = child.errors;
    run.outputLinesCut = child.outputLinesCut;
    run.errorsLinesCut = child.errorsLinesCut;
    return run;
}

CheckRun runCheckHere(const Check& check, const Options& options,
                      const std::filesystem::path& reproDir, const std::string& startedAs) {
    const auto started = Clock::now();
    const CheckResult result = runCheckWithReproducer(check, options, reproDir, startedAs);
    CheckRun run;
    run.check = &check;
    run.outcome = result.passed ? Outcome::passed : Outcome::failed;
    run.detail = shownDetail(result.detail);
    run.seconds = secondsSince(started);
    return run;
}

void writeRun(const CheckRun& run, std::ostream& out) {
    const char* word = run.outcome == Outcome::passed ? "PASS"
                       : isSkip(run.outcome)          ? "SKIP"
                                                      : "FAIL";
    out << word << ' ' << run.check->name << ": " << oneLine(run.detail) << '\n';
    if (isFailure(run.outcome)) {
        writeExcerpt("stdout", run.output, run.outputLinesCut, out);
        writeExcerpt("stderr", run.errors, run.errorsLinesCut, out);
    }
    out << std::flush;
}

ChildExit runCheckForParent(const std::string& channelName, std::ostream& errors) {
    const StartingProcess starter;
    std::optional<ChildRequest> request;
    std::optional<ChildChannel> channel;
    try {
        channel.emplace(channelName);
        request = readRequest(channel->readRequest());
    } catch (const std::exception& e) {
        errors << "zanquil-host: " << e.what() << "; " << kChildOption
               << " is for the validator's own child processes\n";
        return ChildExit::noRequest;
    }
    const Check* check =
        request->check == moduleAccepted().name ? &moduleAccepted() : findCheck(request->check);
    std::optional<CheckResult> result;
    try {
        filterSystemCalls(channel->resultEnd());
    } catch (const std::exception& e) {
        result = fail(e.what());
    }
    if (!result)
        result = check ? runCheckWithReproducer(*check, request->options, request->reproDir,
                                                request->startedAs)
                       : fail("no check named " + request->check);
    // The result is this process's to give, not a copy's the module made.
    if (!starter.isThis()) return ChildExit::inACopy;
    channel->write(resultLine(request->secret, *result));
    return result->passed ? ChildExit::passed : ChildExit::failed;
}

void listChecks(std::ostream& out) {
    for (const Check& check : allChecks()) out << check.name << ": " << check.promise << '\n';
}

namespace {

// Runs the planned checks `jobs` at once into the report, printing each
// line in turn. A refused module would fail every check alike: one line
// says so, and each check is not run. A file is looked at here, where it is
// safe; opening it runs the module's code, so that is done in a process of
// its own beside the first checks, whose results it overrules.
void runChecks(const std::vector<PlannedCheck>& planned, bool anyToRun, RunReport& report,
               std::ostream& out) {
    const Options& options = report.options;
    const RunMode& mode = report.mode;
    const auto refuse = [&](const std::string& reason) {
        report.refused = cannotLoadLine(oneLine(reason));
        if (!mode.json) out << report.refused << std::endl;
    };
    try {
        checkModuleFile(options.module);
    } catch (const LoadError& e) {
        refuse(e.what());
    }
    std::atomic<bool> refused = !report.refused.empty();
    const std::size_t probes = !refused && anyToRun ? 1 : 0;
    runSideBySide<CheckRun>(
        probes + planned.size(), report.jobs,
        [&](std::size_t i) {
            if (i < probes) {
                CheckRun run = runPlanned({&moduleAccepted(), false}, options, mode, out);
                if (run.outcome == Outcome::failed) refused = true;
                return run;
            }
            const PlannedCheck& p = planned[i - probes];
            return refused && !p.skipped ? notRun(*p.check) : runPlanned(p, options, mode, out);
        },
        [&](std::size_t i, CheckRun& run) {
            if (i < probes) {
                if (run.outcome == Outcome::failed) refuse(run.detail);
                return;
            }
            if (!report.refused.empty() && run.outcome != Outcome::skipped)
                run = notRun(*run.check);
            const bool shown = isFailure(run.outcome) || !mode.onlyFailed;
            if (!mode.json && shown) writeRun(run, out);
            report.runs.push_back(std::move(run));
        });
}

void writeClosingLine(const Tally& counted, std::ostream& out) {
    out << counted.passed << " passed, " << counted.failed << " failed";
    if (counted.skipped > 0) out << ", " << counted.skipped << " skipped";
    out << std::endl;
}

}  // namespace

Verdict validate(const Options& given, const RunMode& mode, std::ostream& out,
                 std::ostream& errors) {
    const auto start = Clock::now();
    Options options = given;
    options.progress = standardErrorIsTerminal();
    const std::vector<PlannedCheck> planned = plannedChecks(mode.selection);
    std::size_t toRun = 0;
    for (const PlannedCheck& p : planned) toRun += !p.skipped;
    // One module loaded into one process at a time: in-process checks queue.
    const unsigned jobs = mode.inProcess ? 1 : mode.jobs ? mode.jobs : defaultJobs(toRun);
    RunReport report{options, mode, jobs, {}, 0, {}};
    runChecks(planned, toRun > 0, report, out);
    const Tally counted = tally(report.runs);
    if (!mode.json) writeClosingLine(counted, out);
    // As test runners do when nothing was collected: a run that checked
    // nothing is no pass.
    const bool nothingRan = report.refused.empty() && counted.passed + counted.failed == 0;
    if (nothingRan) (mode.json ? errors : out) << kNothingRan << std::endl;
    report.seconds = secondsSince(start);
    if (!writeReports(report, out, errors)) return Verdict::reportUnwritten;
    if (!report.refused.empty()) return Verdict::moduleRefused;
    if (nothingRan) return Verdict::nothingRan;
    return counted.failed == 0 ? Verdict::allPassed : Verdict::someFailed;
}

}  // namespace host::validate
