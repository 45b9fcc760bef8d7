#!/usr/bin/env python3
"""clang-tidy over the project's own sources, from a build tree's compile
database. Usage: cmake/lint.py BUILD_DIR [CLANG_TIDY]

The database is g++'s; the flags clang does not know are kept out of
clang-tidy's view through a copy of it. Any finding fails the run.

It runs as many clang-tidy processes as ZANQUIL_TEST_JOBS says (make test
sets it to its suite's share of the machine), else one a core.

In a mingw-w64 cross tree only the sources with code of their own for
Windows are linted (the rest are the Linux tree's), as clang sees them for
that target, with the cross compiler's C++ headers."""
import concurrent.futures
import json
import os
import pathlib
import shlex
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
LINTED = ("host", "ZanquilPlugin", "sdk", "model")
GCC_ONLY = {"-fno-gnu-unique"}


def lint_jobs():
    jobs = os.environ.get("ZANQUIL_TEST_JOBS", "")
    return int(jobs) if jobs.isdigit() and int(jobs) > 0 else os.cpu_count() or 2


def own_sources(database):
    # A source built into many targets (the SDK's base class is compiled into
    # every test module) is linted once.
    seen = set()
    for entry in database:
        path = pathlib.Path(entry["directory"], entry["file"]).resolve()
        try:
            top = path.relative_to(ROOT).parts[0]
        except ValueError:
            continue
        if top in LINTED and path not in seen:
            seen.add(path)
            yield entry


def arguments(entry):
    return entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])


def is_cross(entry):
    return "mingw32" in pathlib.Path(arguments(entry)[0]).name


def windows_only(entry):
    path = pathlib.Path(entry["directory"], entry["file"])
    return path.stem.endswith("_windows") or "_WIN32" in path.read_text(errors="replace")


def cross_flags(compiler):
    # clang finds no libstdc++ of mingw-w64's posix flavour by itself; gcc's
    # own intrinsics headers are left out, as clang brings its own.
    probe = subprocess.run([compiler, "-std=c++20", "-E", "-x", "c++", "-", "-v"],
                           input="", capture_output=True, text=True, check=True)
    lines = probe.stderr.splitlines()
    start = lines.index("#include <...> search starts here:") + 1
    folders = [line.strip() for line in lines[start:lines.index("End of search list.")]]
    kept = [f for f in folders
            if not f.endswith("include-fixed") and not (f.endswith("/include") and "/gcc/" in f)]
    return ["--target=x86_64-w64-mingw32"] + [a for f in kept for a in ("-isystem", f)]


def for_clang(entry, extra):
    words = [a for a in arguments(entry) if a not in GCC_ONLY]
    entry = {k: v for k, v in entry.items() if k != "command"}
    entry["arguments"] = [words[0]] + extra + words[1:]
    return entry


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: lint.py BUILD_DIR [CLANG_TIDY]")
    build = pathlib.Path(sys.argv[1])
    tidy = sys.argv[2] if len(sys.argv) == 3 else "clang-tidy"
    try:
        database = json.loads((build / "compile_commands.json").read_text())
    except OSError as error:
        sys.exit(f"lint: cannot read the compile database: {error}; "
                 "configure the tree first (cmake --preset default)")
    entries = list(own_sources(database))
    extra = []
    if entries and is_cross(entries[0]):
        extra = cross_flags(arguments(entries[0])[0])
        entries = [e for e in entries if windows_only(e)]
    entries = [for_clang(e, extra) for e in entries]
    if not entries:
        sys.exit(f"lint: no source of {', '.join(LINTED)} in {build}/compile_commands.json")
    with tempfile.TemporaryDirectory(prefix="zanquil-lint-") as folder:
        pathlib.Path(folder, "compile_commands.json").write_text(json.dumps(entries))

        def run(entry):
            return subprocess.run([tidy, "-p", folder, "--quiet", entry["file"]],
                                  capture_output=True, text=True)

        with concurrent.futures.ThreadPoolExecutor(lint_jobs()) as pool:
            results = list(pool.map(run, entries))
    failed = [r for r in results if r.returncode != 0]
    for result in failed:
        sys.stdout.write(result.stdout)
    print(f"lint: {len(entries)} sources, {len(failed)} with findings")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
