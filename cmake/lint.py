#!/usr/bin/env python3
"""clang-tidy over the project's own sources, from a build tree's compile
database. Usage: cmake/lint.py BUILD_DIR [CLANG_TIDY]

The database is g++'s; the flags clang does not know are kept out of
clang-tidy's view through a copy of it. Any finding fails the run."""
import concurrent.futures
import json
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
LINTED = ("host", "ZanquilPlugin", "sdk", "model")
GCC_ONLY = {"-fno-gnu-unique"}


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


def without_gcc_flags(entry):
    entry = dict(entry)
    if "arguments" in entry:
        entry["arguments"] = [a for a in entry["arguments"] if a not in GCC_ONLY]
    else:
        entry["command"] = " ".join(w for w in entry["command"].split(" ") if w not in GCC_ONLY)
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
    entries = [without_gcc_flags(e) for e in own_sources(database)]
    if not entries:
        sys.exit(f"lint: no source of {', '.join(LINTED)} in {build}/compile_commands.json")
    with tempfile.TemporaryDirectory(prefix="zanquil-lint-") as folder:
        pathlib.Path(folder, "compile_commands.json").write_text(json.dumps(entries))

        def run(entry):
            return subprocess.run([tidy, "-p", folder, "--quiet", entry["file"]],
                                  capture_output=True, text=True)

        with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
            results = list(pool.map(run, entries))
    failed = [r for r in results if r.returncode != 0]
    for result in failed:
        sys.stdout.write(result.stdout)
    print(f"lint: {len(entries)} sources, {len(failed)} with findings")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
