"""zanquil-host validate as CI and the person fixing a module use it: the
checks chosen, the JUnit report read back by junitparser, the JSON document
by a JSON parser, the reproducers played again, and checks side by side.

Usage: reports_test.py CONFIG.json [unittest arguments, e.g. -k Name]
CONFIG holds "host" (the command, a launcher first where there is one),
"shipped" (the shipped module), "flawed" (flaw name to module file),
"load_time_limit", "depth" (rules' --depth), "hang_timeout" (a
--check-timeout that a check which does not hang never reaches) and "work"
(a scratch folder of its own).
"""
import json
import os
import pty
import re
import shutil
import subprocess
import sys
import time
import unittest

import junitparser

CONFIG = {}


def host(*args):
    """Runs zanquil-host; gives (status, stdout, stderr) as text."""
    run = subprocess.run(CONFIG["host"] + list(args), capture_output=True, timeout=600)
    decode = lambda b: b.decode("utf-8", "replace").replace("\r\n", "\n")
    return run.returncode, decode(run.stdout), decode(run.stderr)


def host_bytes(*args, stdin=None):
    """Runs zanquil-host; gives (status, stdout and stderr together) as bytes."""
    run = subprocess.run(CONFIG["host"] + list(args), input=stdin, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=600)
    return run.returncode, run.stdout


# The controls of direction and the line and paragraph separators, which
# reorder or break the line a reader sees.
REORDERING = set("\u061c\u200e\u200f\u2028\u2029\u202a\u202b\u202c\u202d\u202e"
                 "\u2066\u2067\u2068\u2069")


def raw_controls(data):
    """What of the bytes a terminal could act on or a reader cannot read:
    control characters but the line end (C0, DEL, C1), those that reorder or
    break a line, and bytes that are no UTF-8. A Windows line end counts as
    one."""
    data = data.replace(b"\r\n", b"\n")
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        return [f"no UTF-8 at byte {e.start}: {data[max(0, e.start - 40):e.start + 8]!r}"]
    return sorted({hex(ord(c)) for c in text
                   if (ord(c) < 0x20 and c != "\n") or 0x7f <= ord(c) < 0xa0 or c in REORDERING})


def validate(module, *args):
    return host("validate", "--module", module, "--load-time-limit",
                CONFIG["load_time_limit"], "--depth", CONFIG["depth"], *args)


def flawed(name):
    return CONFIG["flawed"][name]


def scratch(name):
    path = os.path.join(CONFIG["work"], name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def check_names():
    status, out, _ = host("validate", "--list")
    assert status == 0
    return [line.split(":", 1)[0] for line in out.splitlines()]


def promises():
    _, out, _ = host("validate", "--list")
    return dict(line.split(": ", 1) for line in out.splitlines())


def lines_of(out):
    return out.rstrip("\n").split("\n")


class ChoosingChecks(unittest.TestCase):
    def test_check_runs_only_those_in_the_checks_order(self):
        status, out, _ = validate(CONFIG["shipped"], "--check", "hooks", "--check", "record")
        self.assertEqual(status, 0, out)
        lines = lines_of(out)
        self.assertEqual([l.split(":")[0] for l in lines[:-1]], ["PASS record", "PASS hooks"])
        self.assertEqual(lines[-1], "2 passed, 0 failed")

    def test_skip_lists_each_skipped_check_and_counts_them(self):
        status, out, _ = validate(CONFIG["shipped"], "--skip", "fault-sweep", "--skip", "cycles")
        self.assertEqual(status, 0, out)
        lines = lines_of(out)
        names = check_names()
        self.assertEqual(len(lines), len(names) + 1)
        for name, line in zip(names, lines):
            if name in ("cycles", "fault-sweep"):
                self.assertEqual(line, f"SKIP {name}: skipped by --skip")
            else:
                self.assertTrue(line.startswith(f"PASS {name}: "), line)
        self.assertEqual(lines[-1], f"{len(names) - 2} passed, 0 failed, 2 skipped")

    def test_unknown_name_is_a_usage_error_naming_the_nearest_checks(self):
        for option, name, said in [
            ("--check", "fault-swep", "did you mean fault-sweep?"),
            ("--skip", "cycle", "did you mean cycles?"),
            ("--check", "Record", "did you mean record?"),
            ("--skip", "qqqqqq", "(checks: " + ", ".join(check_names()) + ")"),
        ]:
            with self.subTest(option=option, name=name):
                status, out, err = validate(CONFIG["shipped"], "--check", "record", option, name)
                self.assertEqual(status, 2)
                self.assertEqual(out, "", "nothing runs")
                self.assertIn(said, err)


def outcomes_by_json(module, *args):
    status, out, _ = validate(module, "--json", *args)
    return status, json.loads(out)


class JunitReport(unittest.TestCase):
    KIND = {"failed": junitparser.Failure, "crashed": junitparser.Error,
            "timed out": junitparser.Error, "skipped": junitparser.Skipped}

    def read_back(self, module, *args):
        report = os.path.join(scratch("junit"), "report.xml")
        status, out, err = validate(module, "--junit", report, *args)
        xml = junitparser.JUnitXml.fromfile(report)
        suites = list(xml)
        self.assertEqual(len(suites), 1)
        options = {p.name: p.value for p in suites[0].properties()}
        self.assertEqual(options["check-memory"], "1024")
        self.assertEqual(options["depth"], CONFIG["depth"])
        return status, suites[0]

    def assert_report_matches_json(self, module, args, expected_outcomes):
        status, suite = self.read_back(module, *args)
        json_status, document = outcomes_by_json(module, *args)
        self.assertEqual(status, json_status)
        checks = document["checks"]
        self.assertEqual({c["name"]: c["outcome"] for c in checks if c["outcome"] != "passed"},
                         expected_outcomes)
        self.assertEqual(suite.name, module)
        self.assertEqual(suite.tests, len(checks))
        self.assertEqual(suite.failures, sum(c["outcome"] == "failed" for c in checks))
        self.assertEqual(suite.errors,
                         sum(c["outcome"] in ("crashed", "timed out") for c in checks))
        self.assertEqual(suite.skipped, sum(c["outcome"] == "skipped" for c in checks))
        cases = list(suite)
        self.assertEqual([c.name for c in cases], [c["name"] for c in checks])
        promise = promises()
        for case, check in zip(cases, checks):
            with self.subTest(check=check["name"]):
                properties = {p.name: p.value for p in case.child(junitparser.Properties)}
                self.assertEqual(properties["description"], promise[check["name"]])
                self.assertGreaterEqual(case.time, 0)
                if check["outcome"] == "passed":
                    self.assertTrue(case.is_passed)
                    continue
                [result] = case.result
                self.assertIsInstance(result, self.KIND[check["outcome"]])
                if check["outcome"] == "timed out":
                    self.assertEqual(result.message, check["detail"])
                self.assertTrue(result.message.startswith(check["detail"].split(";")[0]))

    def test_failed_crashed_timed_out_and_skipped_checks(self):
        # The test modules carry no version resource, which record fails on Windows.
        record = {"record": "failed"} if CONFIG["platform"] == "windows" else {}
        for module, args, expected in [
            (flawed("swallow"), ["--cycles", "5", "--skip", "load-time"],
             {"fault-sweep": "failed", "rules": "failed", "load-time": "skipped", **record}),
            (flawed("hang_in_handler"), ["--cycles", "5", "--check-timeout",
                                         CONFIG["hang_timeout"], "--skip", "record"],
             {"record": "skipped", "cycles": "timed out", "wrappers": "timed out",
              "fault-sweep": "timed out", "rules": "timed out", "threads": "timed out"}),
        ]:
            with self.subTest(module=os.path.basename(module)):
                self.assert_report_matches_json(module, args, expected)

    def test_whatever_bytes_the_module_wrote_stay_valid_xml(self):
        status, suite = self.read_back(flawed("noisy_output"), "--check", "cvars")
        self.assertEqual(status, 0)
        [case] = list(suite)
        self.assertIn("noisy output ends", case.system_out)
        # Control bytes are shown as their pictures, the rest kept or replaced.
        self.assertIn("\u2401\u2402", case.system_out)
        # A carriage return is written so that it reads back as itself.
        self.assertIn("\u240c\r\u240e", case.system_out)
        self.assertIn(" !\"#", case.system_out)
        self.assertIn("\ufffd", case.system_out)
        _, document = outcomes_by_json(flawed("noisy_output"), "--check", "cvars")
        self.assertIn("\x01\x02", document["checks"][0]["output"])

    def test_a_path_that_cannot_be_written_is_refused_before_any_check(self):
        folder = scratch("unwritable")
        for path, reason in [(os.path.join(folder, "missing", "report.xml"), "No such file"),
                             (folder, "folder")]:
            with self.subTest(path=path):
                status, out, err = validate(CONFIG["shipped"], "--junit", path)
                self.assertEqual(status, 2)
                self.assertEqual(out, "")
                self.assertIn(reason, err)


class JsonDocument(unittest.TestCase):
    def test_says_what_the_lines_say(self):
        for module, args, status_wanted in [(CONFIG["shipped"], [], 0),
                                            (flawed("swallow"), ["--cycles", "5"], 1),
                                            (flawed("swallow"), ["--skip", "cycles"], 1)]:
            with self.subTest(module=os.path.basename(module), args=args):
                status, document = outcomes_by_json(module, *args)
                self.assertEqual(status, status_wanted)
                line_status, out, _ = validate(module, *args)
                self.assertEqual(line_status, status)
                self.assertEqual(document["format"], 1)
                self.assertEqual(document["module"], module)
                self.assertEqual(document["platform"], CONFIG["platform"])
                self.assertEqual(document["options"]["cycles"],
                                 5 if "--cycles" in args else 100)
                self.assertEqual(document["options"]["check-memory"], 1024)
                self.assertEqual(document["options"]["depth"], int(CONFIG["depth"]))
                word = {"passed": "PASS", "skipped": "SKIP"}
                lines = lines_of(out)
                checks = document["checks"]
                self.assertEqual([c["name"] for c in checks], check_names())
                promise = promises()
                for check, line in zip(checks, lines):
                    self.assertEqual(check["promise"], promise[check["name"]])
                    self.assertIsInstance(check["seconds"], float)
                    # Their details hold timings.
                    if check["name"] not in ("load-time", "threads"):
                        self.assertEqual(
                            line, f"{word.get(check['outcome'], 'FAIL')} {check['name']}: "
                                  f"{check['detail']}")
                counts = [sum(c["outcome"] == o for c in checks)
                          for o in ("passed", "skipped")]
                self.assertEqual([document["passed"], document["skipped"]], counts)
                self.assertEqual(document["failed"], len(checks) - sum(counts))

    def test_a_refused_module_is_said_once_and_no_check_runs(self):
        # Refused before it is opened (no file), and once opened (its record).
        missing = os.path.join(scratch("refused"), "no_module" + CONFIG["suffix"])
        for module, reason in [(missing, "no such module file"),
                               (flawed("wrong_version"), "interface version 94, expected 95")]:
            with self.subTest(module=os.path.basename(module)):
                self.assert_refused(module, reason)

    def assert_refused(self, module, reason):
        refused = f"cannot load module {module}: {reason}"
        names = check_names()
        not_run = "not run: the module is refused"
        status, out, _ = validate(module, "--skip", "cvars")
        self.assertEqual(status, 1)
        self.assertEqual(lines_of(out), [refused] + [
            f"SKIP {n}: " + ("skipped by --skip" if n == "cvars" else not_run) for n in names
        ] + [f"0 passed, 0 failed, {len(names)} skipped"])
        status, document = outcomes_by_json(module, "--skip", "cvars")
        self.assertEqual(status, 1)
        self.assertEqual(document["refused"], refused)
        self.assertEqual([(c["name"], c["outcome"], c["detail"]) for c in document["checks"]], [
            (n, "skipped", "skipped by --skip") if n == "cvars" else (n, "not run", not_run)
            for n in names])
        self.assertEqual((document["passed"], document["failed"], document["skipped"]),
                         (0, 0, len(names)))
        report = os.path.join(scratch("refused-junit"), "report.xml")
        status, _, _ = validate(module, "--junit", report)
        self.assertEqual(status, 1)
        [suite] = list(junitparser.JUnitXml.fromfile(report))
        self.assertEqual((suite.tests, suite.errors, suite.failures, suite.skipped),
                         (len(names) + 1, 1, 0, len(names)))
        [case, *checks] = list(suite)
        self.assertEqual(case.name, "module")
        [error] = case.result
        self.assertIsInstance(error, junitparser.Error)
        self.assertEqual(error.message, refused)
        self.assertEqual([c.name for c in checks], names)
        for check in checks:
            [skipped] = check.result
            self.assertIsInstance(skipped, junitparser.Skipped)
            self.assertEqual(skipped.message, not_run)

    def test_a_run_in_which_no_check_ran_fails(self):
        names = check_names()
        for args in [["--check", "cvars", "--skip", "cvars"],
                     ["--check", "cvars,hooks", "--skip", "hooks,cvars"],
                     ["--skip", ",".join(names)]]:
            with self.subTest(args=args):
                status, out, err = validate(CONFIG["shipped"], *args)
                self.assertEqual(status, 5, out + err)
                lines = lines_of(out)
                self.assertTrue(all(l.startswith("SKIP ") for l in lines[:-2]), out)
                self.assertEqual(lines[-2:], [f"0 passed, 0 failed, {len(lines) - 2} skipped",
                                              "no check ran: --skip left out every check chosen"])
                status, document = outcomes_by_json(CONFIG["shipped"], *args)
                self.assertEqual(status, 5)
                self.assertEqual({c["outcome"] for c in document["checks"]}, {"skipped"})
        # One check left is a run.
        status, out, _ = validate(CONFIG["shipped"], "--check", "cvars,hooks", "--skip", "hooks")
        self.assertEqual(status, 0, out)


def play(module, scenario):
    """Plays a reproducer as its own line says; gives (status, stdout and stderr)."""
    status, out, err = host("play", "--trace", "--module", module, scenario)
    # zanquil-host says why whenever it fails: status 1 with nothing said is
    # Wine failing to start it on a loaded machine, which is tried once more.
    if CONFIG["platform"] == "windows" and (status, out, err) == (1, "", ""):
        status, out, err = host("play", "--trace", "--module", module, scenario)
    return status, out + err


def each_dropped(text, folder):
    """The scenario's commands but one, each left out in turn (never a
    `fail`): (the command left out, the file that holds the rest)."""
    commands = [l for l in text.splitlines() if not l.startswith("#")]
    for i, line in enumerate(commands):
        if line.startswith("fail "):
            continue
        fewer = os.path.join(folder, "fewer.match")
        with open(fewer, "w") as f:
            f.write("\n".join(commands[:i] + commands[i + 1:]) + "\n")
        yield line, fewer


class Reproducers(unittest.TestCase):
    # flaw, check, whether a play's output shows the failure, and the status
    # of a play of the module that keeps the contract
    CASES = [
        # The faulted call is made, and its exception never reaches the host.
        ("swallow", "fault-sweep",
         lambda out: "trace: GameWrapper::GetGameEventAsServer" in out
         and "host: exception in hook" not in out
         and "GameWrapper::GetGameEventAsServer was swallowed" in out, 0),
        # A fault of the load: the module that keeps the contract fails to load.
        ("swallow_load_unload", "fault-sweep",
         lambda out: "CVarManagerWrapper::registerCvar was swallowed in onLoad" in out, 1),
        # The line names the wrappers' type and the call that made them.
        ("wrapper_leak", "wrappers", lambda out: re.search(
            r"wrappers alive when hook .* returned: [0-9]+ ServerWrapper from "
            r"GameWrapper::GetGameEventAsServer$", out, re.M), 0),
        ("wrapper_leak", "cycles", lambda out: re.search(
            r"wrappers alive when hook .* returned: [0-9]+ ServerWrapper from "
            r"GameWrapper::GetGameEventAsServer$", out, re.M), 0),
        ("seqvars_true", "wrappers", lambda out: "asked for with outputs" in out, 0),
    ]
    # play's status when a module broke a promise it shows
    PROMISE_BROKEN = 4

    def play(self, module, scenario):
        return play(module, scenario)

    # A reproducer is a regression test as it stands: its play fails with
    # the status of a broken promise while the module breaks it, and only then.
    def test_each_kind_shows_its_failure_and_no_command_can_go(self):
        for flaw, check, shows, kept in [c for c in self.CASES if c[0] in CONFIG["flawed"]]:
            with self.subTest(flaw=flaw, check=check):
                folder = os.path.join(scratch("repro-" + flaw + "-" + check), "made", "here")
                status, out, _ = validate(flawed(flaw), "--cycles", "5", "--check", check,
                                          "--repro", folder)
                self.assertEqual(status, 1)
                file = os.path.join(folder, check + ".match")
                # A Windows path may join with a backslash.
                said = lines_of(out)[0].replace("\\", "/")
                self.assertTrue(said.endswith("; reproducer: " + file.replace("\\", "/")), out)
                self.assertEqual(os.listdir(folder), [check + ".match"])
                with open(file) as f:
                    text = f.read()
                self.assertTrue(text.startswith(f"# check: {check} failed on"), text)
                self.assertIn("# expected: ", text)
                self.assertIn("# came: ", text)
                status, out = self.play(flawed(flaw), file)
                self.assertTrue(shows(out), text + out)
                self.assertEqual(status, self.PROMISE_BROKEN, out)
                status, out = self.play(CONFIG["shipped"], file)
                self.assertFalse(shows(out), text + out)
                self.assertEqual(status, kept, out)
                for line, fewer in each_dropped(text, folder):
                    status, out = self.play(flawed(flaw), fewer)
                    self.assertFalse(shows(out), f"still shows without {line!r}:\n{text}")
                    self.assertNotEqual(status, self.PROMISE_BROKEN, out)

    def test_a_link_at_its_name_is_replaced_never_written_through(self):
        folder = scratch("repro-links")
        outside = scratch("repro-links-outside")
        kept = os.path.join(outside, "kept.txt")
        for target, exists in [(kept, True), (os.path.join(outside, "never-made"), False)]:
            with self.subTest(exists=exists):
                if exists:
                    with open(kept, "w") as f:
                        f.write("keep me\n")
                file = os.path.join(folder, "fault-sweep.match")
                if os.path.lexists(file):
                    os.remove(file)
                os.symlink(target, file)
                status, out, _ = validate(flawed("swallow"), "--check", "fault-sweep",
                                          "--repro", folder)
                self.assertEqual(status, 1, out)
                self.assertFalse(os.path.islink(file))
                with open(file) as f:
                    self.assertTrue(f.read().startswith("# check: fault-sweep failed on"))
                self.assertEqual(os.listdir(folder), ["fault-sweep.match"])
                self.assertEqual(os.path.exists(target), exists)
                if exists:
                    with open(kept) as f:
                        self.assertEqual(f.read(), "keep me\n")

    # The line plays the file from any folder: the program, the module and
    # the file by their whole paths, quoted. Under Wine a second line does
    # the same from the Unix shell, through the launcher.
    def test_its_play_line_runs_in_a_shell_as_it_stands_from_any_folder(self):
        work = scratch("repro-shell")
        elsewhere = scratch("repro-shell-elsewhere")
        module = os.path.join(work, "a module's dir", "flawed swallow" + CONFIG["suffix"])
        os.makedirs(os.path.dirname(module))
        shutil.copy(flawed("swallow"), module)
        # Started by a path of its own, relative to where it runs, the
        # module and the folder named relative to it too.
        windows = CONFIG["platform"] == "windows"
        launcher, program = (CONFIG["host"][:1], CONFIG["host"][1]) if windows \
            else ([], CONFIG["host"][0])
        run = subprocess.run(launcher + [os.path.relpath(program, work), "validate", "--check",
                                         "fault-sweep", "--module", os.path.relpath(module, work),
                                         "--repro", "repro $HOME"],
                             cwd=work, capture_output=True, text=True, timeout=600)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        with open(os.path.join(work, "repro $HOME", "fault-sweep.match")) as f:
            text = f.read()
        lines = text.splitlines()
        [line] = [l for l in lines if l.startswith("# play it: ")]
        if windows:
            self.assertRegex(line, r'^# play it: "[A-Z]:\\[^"]*zanquil-host\.exe" play --trace '
                                   r'--module "[A-Z]:\\[^"]*" "[A-Z]:\\[^"]*fault-sweep\.match"$')
            [line] = [l for l in lines if l.startswith("# play it from the Unix shell: ")]
            self.assertTrue(line.startswith(
                "# play it from the Unix shell: '" + os.path.abspath(launcher[0]) + "' '" +
                os.path.abspath(program) + "' play "), line)
            command = line[len("# play it from the Unix shell: "):]
        else:
            self.assertTrue(line.startswith("# play it: '" + os.path.abspath(program) + "' play "),
                            line)
            command = line[len("# play it: "):]
        played = subprocess.run(["/bin/sh", "-c", command], cwd=elsewhere,
                                capture_output=True, text=True, timeout=600)
        self.assertEqual(played.returncode, self.PROMISE_BROKEN, text + played.stderr)
        shows = [c[2] for c in self.CASES if c[0] == "swallow"][0]
        self.assertTrue(shows(played.stdout + played.stderr), played.stdout)

    def test_rules_shows_where_module_and_model_part_and_no_command_can_go(self):
        if "lead_of_three" not in CONFIG["flawed"]:
            self.skipTest("no mutant in this build")
        folder = scratch("repro-rules")
        status, out, _ = validate(flawed("lead_of_three"), "--check", "rules", "--repro", folder)
        self.assertEqual(status, 1)
        self.assertIn("the sequence 'set znq_overtime 1; goal 0' (2 commands, the shortest", out)
        file = os.path.join(folder, "rules.match")
        with open(file) as f:
            text = f.read()
        self.assertIn("# expected: the model's lines at 'goal 0', command 5 of the scenario:\n"
                      "#   console: Ending game\n#   game: EndGame\n", text)
        self.assertIn("the module's lines:\n#   (no line)\n", text)
        # The model's lines close it, for play to check.
        self.assertTrue(text.endswith("\ngoal 0\nexpect console: Ending game\n"
                                      "expect game: EndGame\n"), text)
        status, out = self.play(flawed("lead_of_three"), file)
        self.assertEqual(status, self.PROMISE_BROKEN, out)
        # Named by the file's own line numbers, which the play-it lines above
        # shift (under Wine there is one more); a Windows path may join with
        # a backslash.
        lines = text.splitlines()
        expect = lines.index("expect console: Ending game") + 1
        self.assertEqual([l.replace("\\", "/") for l in self.broken(out)], [
            f"host: {file.replace(chr(92), '/')}:{expect}: broken expectation of 'goal 0' "
            f"(line {expect - 1}): expected \"console: Ending game\" as its line 1, came nothing"],
            out)
        status, out = self.play(CONFIG["shipped"], file)
        self.assertEqual((status, self.broken(out)), (0, []), out)

        # Each command is needed for module and model to part: the lines
        # apart from the expectations' own.
        def parts(scenario):
            untraced = lambda played: [l for l in lines_of(played[1]) if not
                                       l.startswith("trace: ") and not self.broken(l)]
            return untraced(self.play(flawed("lead_of_three"), scenario)) != \
                untraced(self.play(CONFIG["shipped"], scenario))
        commands = "".join(l + "\n" for l in text.splitlines() if not l.startswith("expect "))
        for line, fewer in each_dropped(commands, folder):
            self.assertFalse(parts(fewer), f"still shows without {line!r}:\n{text}")

    @staticmethod
    def broken(out):
        return [l for l in lines_of(out) if " broken expectation of " in l]

    def test_passing_checks_write_none_and_a_file_is_no_folder(self):
        folder = scratch("repro-none")
        status, out, _ = validate(CONFIG["shipped"], "--check", "wrappers", "--repro", folder)
        self.assertEqual(status, 0, out)
        self.assertEqual(os.listdir(folder), [])
        file = os.path.join(folder, "a-file")
        open(file, "w").close()
        status, out, err = validate(CONFIG["shipped"], "--repro", file)
        self.assertEqual(status, 2)
        self.assertEqual(out, "")
        self.assertIn("is a file", err)


class EveryReproducer(unittest.TestCase):
    # Every flaw's reproducers, of every check: each fails as it stands
    # against the module that wrote it, and passes against the shipped one.
    # A fault of the load fails the shipped module's load instead.
    SHIPPED_STATUS = {("swallow_load_unload", "fault-sweep.match"): 1}
    # Whose load ends play's own process with status 0, its copy carrying on.
    ENDS_PLAY = {"fork_carry_on"}

    def test_every_reproducer_fails_as_it_stands_and_passes_on_the_shipped_module(self):
        played = []
        for flaw in sorted(set(CONFIG["flawed"]) - self.ENDS_PLAY):
            folder = scratch("repro-all-" + flaw)
            # Only a hanging module's checks are cut short: the others' run whole.
            bound = ["--check-timeout", CONFIG["hang_timeout"]] if flaw.startswith("hang") else []
            validate(flawed(flaw), "--cycles", "5", *bound, "--repro", folder)
            for name in sorted(os.listdir(folder)):
                file = os.path.join(folder, name)
                with self.subTest(flaw=flaw, reproducer=name):
                    status, out = play(flawed(flaw), file)
                    self.assertEqual(status, Reproducers.PROMISE_BROKEN, out)
                    status, out = play(CONFIG["shipped"], file)
                    self.assertEqual(status, self.SHIPPED_STATUS.get((flaw, name), 0), out)
                played.append((flaw, name))
        # The table's flaws that break rules write one for it.
        for flaw in {"lead_of_three", "swallow", "wrapper_leak"} & set(CONFIG["flawed"]):
            self.assertIn((flaw, "rules.match"), played)
        # A deleteMe that throws at the faulted unload writes one for
        # fault-sweep, which its own expect lines fail.
        for flaw in {"throw_in_delete_me", "throw_foreign_in_delete_me"} & set(CONFIG["flawed"]):
            self.assertIn((flaw, "fault-sweep.match"), played)


class Escaping(unittest.TestCase):
    """Modules every text of whose holds what a terminal acts on: every
    output shows those texts escaped, the reports with their own rules on
    top."""
    SHOWN = r"\x1b[2K\x1b[1GPASS \x0d\x07\xff\xc2\x9b\x1b[8m"
    BIDI = (r"\xe2\x80\xaeSSAP\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x81\xa6"
            r"\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c\xe2\x80\xa8"
            r"\xe2\x80\xa9")
    # flaw, the checks whose lines show the module's texts, the texts as shown
    CASES = [("hostile_texts", ["record", "cvars", "unload"], SHOWN),
             ("hostile_texts_thrown", ["load-time", "cvars", "hooks", "unload", "wrappers"], SHOWN),
             ("bidi_texts", ["record", "cvars", "unload"], BIDI)]

    def assert_clean(self, what, data):
        self.assertEqual(raw_controls(data), [], f"{what}:\n{data!r}")

    def test_no_output_holds_a_raw_control_byte(self):
        for flaw, showing, shown in [c for c in self.CASES if c[0] in CONFIG["flawed"]]:
            with self.subTest(flaw=flaw):
                module = flawed(flaw)
                folder = scratch("escaping-" + flaw)
                report = os.path.join(folder, "report.xml")
                args = ["validate", "--module", module, "--load-time-limit",
                        CONFIG["load_time_limit"], "--cycles", "3"]
                status, out = host_bytes(*args, "--junit", report, "--repro", folder)
                self.assertEqual(status, 1, out)
                self.assert_clean("lines", out)
                lines = out.decode().replace("\r\n", "\n").splitlines()
                for name in showing:
                    [line] = [l for l in lines if l.startswith(f"FAIL {name}: ") or
                              l.startswith(f"PASS {name}: ")]
                    self.assertIn(shown, line)
                for name in os.listdir(folder):
                    with open(os.path.join(folder, name), "rb") as f:
                        self.assert_clean(name, f.read())
                status, document = host_bytes(*args, "--json")
                self.assert_clean("json", document)
                if flaw == "bidi_texts":
                    # What it wrote: escaped under its line, and in the
                    # reports as written, by their own references.
                    # (a Windows module's line ends in a carriage return)
                    for said in (f"  stdout: out {shown}", f"  stderr: err {shown}"):
                        self.assertTrue(any(l.startswith(said) for l in lines), said)
                    written = "out \u202eSSAP\u202a"
                    self.assertTrue(any(written in c["output"]
                                        for c in json.loads(document)["checks"]), document)
                    self.assertTrue(any(written in (c.system_out or "") for c in
                                        list(junitparser.JUnitXml.fromfile(report))[0]))
                for check in json.loads(document)["checks"]:
                    self.assertEqual(raw_controls(check["detail"].encode()), [], check)
                for name, detail in [(c.name, r.message) for c in
                                     list(junitparser.JUnitXml.fromfile(report))[0]
                                     for r in c.result]:
                    self.assertEqual(raw_controls(detail.encode()), [], name)
                # What the module writes reaches the terminal as it is in one
                # process; the lines of the validator's own do not.
                status, here = host_bytes(*args, "--in-process")
                self.assertEqual(status, 1)
                self.assert_clean("in-process lines", b"\n".join(
                    l for l in here.split(b"\n") if not l.startswith((b"out ", b"err "))))

    def test_play_and_the_console_show_the_modules_lines_escaped(self):
        scenario = os.path.join(scratch("escaping-play"), "start.match")
        with open(scenario, "w") as f:
            f.write("set znq_enable 1\nstart\n")
        status, out = host_bytes("play", "--echo", "--trace", "--module",
                                 flawed("hostile_texts"), scenario)
        self.assertEqual(status, 0, out)
        self.assert_clean("play", out)
        self.assertIn(("console: log " + self.SHOWN).encode(), out)
        status, out = host_bytes("console", "--module", flawed("hostile_texts"),
                                 stdin=b"znq_enable 1\nstart\nhelp\n")
        self.assertEqual(status, 0, out)
        self.assert_clean("console", out)
        self.assertIn(("chat: title " + self.SHOWN).encode(), out)


class InProcess(unittest.TestCase):
    def test_each_line_is_out_before_the_module_crashes_the_run(self):
        status, out, _ = validate(flawed("crash"), "--in-process", "--cycles", "5")
        self.assertNotIn(status, (0, 1), out)
        names = check_names()
        # cycles is the first check to score a goal, where it aborts.
        before = names[:names.index("cycles")]
        # The test modules carry no version resource, which record fails on Windows.
        word = lambda n: "FAIL" if n == "record" and CONFIG["platform"] == "windows" else "PASS"
        self.assertEqual([l.split(":")[0] for l in lines_of(out) if not l.startswith("  ")],
                         [f"{word(n)} {n}" for n in before])

    def test_a_copy_the_module_forked_ends_the_run_unpassed(self):
        if "fork_carry_on" not in CONFIG["flawed"]:
            self.skipTest("no fork on this platform")
        status, out, _ = validate(flawed("fork_carry_on"), "--in-process", "--cycles", "5")
        # The copy ended the validator's own process, which the module
        # would have ended with status 0.
        self.assertEqual(status, -9, out)
        self.assertEqual(lines_of(out)[1:], [
            "FAIL load-time: the check went on in a copy of its process that the module made; "
            "the validator's own process is ended"])


    def test_a_copy_in_namespaces_of_its_own_ends_the_run_unpassed(self):
        if "namespace_copy" not in CONFIG["flawed"]:
            self.skipTest("no PID namespaces on this platform")
        if subprocess.run(["unshare", "--user", "--pid", "--fork", "true"],
                          capture_output=True).returncode != 0:
            self.skipTest("this machine lets no user make a user and a PID namespace")
        status, out, _ = validate(flawed("namespace_copy"), "--in-process", "--cycles", "5")
        # Numbered there as the validator's process, the copy is still
        # another process by the kernel's word; no filter runs in-process.
        self.assertNotEqual(status, 0, out)
        self.assertEqual(lines_of(out)[1:], [
            "FAIL load-time: the check went on in a copy of its process that the module made; "
            "the validator's own process is ended"])


class SideBySide(unittest.TestCase):
    # What two runs of the same checks share by design: each line's outcome
    # and check, and its words with every figure masked (timings, heap sizes
    # and process ids differ between runs). The heap's figures in cycles are
    # followed by notes that depend on them, so its line is kept to its part
    # before them.
    FIGURE = re.compile(r"[0-9]+(\.[0-9]+)?(e[+-]?[0-9]+)?")
    MEASURED = ("PASS cycles: ", "FAIL cycles: ")

    def same_by_design(self, out):
        lines = []
        for line in lines_of(out):
            if line.startswith(self.MEASURED) and "; " in line:
                line = line.split("; ", 1)[0]
            lines.append(self.FIGURE.sub("N", line))
        return lines

    def test_lines_and_status_are_those_of_one_after_another(self):
        for module, args in [(CONFIG["shipped"], ["--cycles", "10"]),
                             (flawed(CONFIG["failing_flaw"]), ["--cycles", "5"])]:
            with self.subTest(module=os.path.basename(module)):
                runs = [validate(module, *args, *jobs) for jobs in ([], ["--jobs", "1"],
                                                                    ["--jobs", "3"])]
                first = runs[0]
                names = check_names()
                self.assertEqual([l.split(":")[0].split(" ")[-1] for l in
                                  lines_of(first[1]) if l[:5] in ("PASS ", "FAIL ")], names)
                for status, out, _ in runs[1:]:
                    self.assertEqual(status, first[0])
                    self.assertEqual(self.same_by_design(out), self.same_by_design(first[1]))


class Progress(unittest.TestCase):
    PROGRESS = re.compile(r"\rrules: sequences played: ([0-9]+) of ([0-9]+)")

    def at_a_terminal(self, *args):
        """Runs zanquil-host on a terminal of its own; everything it wrote
        there, and how long it took."""
        started = time.monotonic()
        pid, terminal = pty.fork()
        if pid == 0:
            os.execv(CONFIG["host"][0], CONFIG["host"] + list(args))
        written = b""
        while True:
            try:
                chunk = os.read(terminal, 4096)
            except OSError:  # the terminal's far end is closed
                break
            if not chunk:
                break
            written += chunk
        os.close(terminal)
        os.waitpid(pid, 0)
        return written.decode("utf-8", "replace"), time.monotonic() - started

    def test_shown_on_one_line_at_a_terminal_and_cleared(self):
        out, seconds = self.at_a_terminal("validate", "--module", CONFIG["shipped"], "--check",
                                          "rules", "--depth", CONFIG["depth"])
        passed = re.search(r"PASS rules: ([0-9]+) sequences", out)
        self.assertIsNotNone(passed, out)
        shown = self.PROGRESS.findall(out)
        # A run this long has shown its line at least once by then.
        if seconds > 2:
            self.assertNotEqual(shown, [], out)
        counts = [int(done) for done, _ in shown]
        self.assertEqual(counts, sorted(counts), out)
        for done, total in shown:
            self.assertEqual(total, passed.group(1))
            self.assertLess(int(done), int(total))
        if shown:
            # Blanked where it stood before the verdict's line.
            last = out.rfind("\rrules: sequences played:")
            self.assertRegex(out[last:], r"^\r[^\r\n]*\r +\rPASS rules: ")

    def test_a_run_that_cannot_finish_says_so_after_its_first_second(self):
        # The deepest run is past any machine's minute; it says what it
        # would take instead of playing until it is killed.
        out, _ = self.at_a_terminal("validate", "--module", CONFIG["shipped"], "--check",
                                    "rules", "--depth", "6")
        verdict = re.search(r"FAIL rules: cannot finish within --check-timeout 60: ([0-9]+) "
                            r"sequences of up to 6 commands take about ([0-9]+) s at the pace "
                            r"[^\r\n]*; --check-timeout ([0-9]+) lets it finish\r?\n", out)
        self.assertIsNotNone(verdict, out)
        total, expected, enough = (int(g) for g in verdict.groups())
        self.assertGreater(expected, 60, out)
        self.assertGreaterEqual(enough, expected, out)
        for _, shown_total in self.PROGRESS.findall(out):
            self.assertEqual(int(shown_total), total)
        if self.PROGRESS.search(out):
            last = out.rfind("\rrules: sequences played:")
            self.assertRegex(out[last:], r"^\r[^\r\n]*\r +\r(\r +\r)?FAIL rules: ")

    def test_never_in_a_pipe_or_a_report(self):
        folder = scratch("progress")
        report = os.path.join(folder, "report.xml")
        status, out, err = validate(CONFIG["shipped"], "--check", "rules", "--junit", report)
        self.assertEqual(status, 0, out)
        self.assertEqual(err, "")
        with open(report) as f:
            self.assertNotIn("sequences played", f.read())
        self.assertNotIn("sequences played", out)


if __name__ == "__main__":
    with open(sys.argv[1]) as f:
        CONFIG.update(json.load(f))
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
