#!/usr/bin/env python3
"""Mutation run of the handlers against validate's rules check.

Usage: tools/mutate_rules.py [--jobs N] [--scratch DIR]

Copies the source tree (without build/ and .git) into scratch folders, and
for every small change of the handlers' sources, one at a time (a
comparison turned round, a whole-number constant off by one, a statement
dropped, a text cut short by its last letter), builds the module there and
runs `zanquil-host validate --check rules` on it. Prints one line a mutant,
then the count caught, missed and not compiling. The tree itself is never
touched.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HANDLERS = ["activation_gate.cpp", "match_start.cpp", "ball_gravity.cpp", "goal_referee.cpp"]
TURNED = {" >= ": " <= ", " <= ": " >= ", " > ": " < ", " < ": " > ", " == ": " != ",
          " != ": " == "}
STRING = re.compile(r'"([^"\\]{2,})"')
NUMBER = re.compile(r"(?<![\w.])(\d+)(?![\w.])")


def is_code(line):
    stripped = line.strip()
    return stripped and not stripped.startswith(("//", "#"))


def mutants_of(name, text):
    """(description, mutated text) for every change of one kind at one place."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if not is_code(line):
            continue
        where = f"{name}:{i + 1}"

        def changed(new_line, what):
            return (f"{where} {what}", "\n".join(lines[:i] + [new_line] + lines[i + 1:]))

        code = STRING.sub(lambda m: '"' + "_" * len(m.group(1)) + '"', line)
        for op, other in TURNED.items():
            for m in re.finditer(re.escape(op), code):
                yield changed(line[:m.start()] + other + line[m.end():],
                              f"comparison turned round: '{op.strip()}' to '{other.strip()}'")
        for m in NUMBER.finditer(code):
            value = int(m.group(1))
            yield changed(line[:m.start()] + str(value + 1) + line[m.end():],
                          f"constant off by one: {value} to {value + 1}")
        for m in STRING.finditer(line):
            yield changed(line[:m.end() - 2] + line[m.end() - 1:],
                          f"text cut short: \"{m.group(1)}\"")
        if line.rstrip().endswith(";") and not line.strip().startswith("return"):
            yield changed("", f"statement dropped: {line.strip()}")


def prepare(scratch):
    shutil.copytree(ROOT, scratch, ignore=shutil.ignore_patterns("build", ".git"))
    build = os.path.join(scratch, "build")
    # A dropped statement often leaves a variable or parameter unused: a
    # warning, which the module's own flags make an error, and not a fault.
    unused = " ".join(f"-Wno-error={w}" for w in
                      ["unused-parameter", "unused-variable", "unused-but-set-variable",
                       "unused-but-set-parameter"])
    subprocess.run(["cmake", "-S", scratch, "-B", build, "-G", "Ninja", "-DBUILD_TESTING=OFF",
                    "-DCMAKE_BUILD_TYPE=RelWithDebInfo", f"-DCMAKE_CXX_FLAGS={unused}"],
                   check=True, capture_output=True)
    subprocess.run(["cmake", "--build", build, "--target", "zanquil-host", "ZanquilPlugin"],
                   check=True, capture_output=True)
    return scratch


def run(scratch, name, text):
    source = os.path.join(scratch, "ZanquilPlugin", name)
    with open(source) as f:
        original = f.read()
    try:
        with open(source, "w") as f:
            f.write(text)
        build = os.path.join(scratch, "build")
        made = subprocess.run(["cmake", "--build", build, "--target", "ZanquilPlugin"],
                              capture_output=True)
        if made.returncode != 0:
            return "does not compile", ""
        checked = subprocess.run([os.path.join(build, "bin", "zanquil-host"), "validate",
                                  "--check", "rules", "--module",
                                  os.path.join(build, "bin", "ZanquilPlugin.so")],
                                 capture_output=True, text=True, timeout=600)
        line = checked.stdout.splitlines()[0] if checked.stdout else checked.stderr
        return ("caught" if checked.returncode == 1 else "missed"), line
    finally:
        with open(source, "w") as f:
            f.write(original)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--scratch", default=None)
    args = parser.parse_args()
    base = args.scratch or tempfile.mkdtemp(prefix="mutate-rules-")
    mutants = []
    for name in HANDLERS:
        with open(os.path.join(ROOT, "ZanquilPlugin", name)) as f:
            mutants += [(name, what, text) for what, text in mutants_of(name, f.read())]
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        scratches = list(pool.map(prepare, [os.path.join(base, f"tree{j}")
                                            for j in range(args.jobs)]))
    free = list(scratches)
    results = [None] * len(mutants)

    def one(index):
        scratch = free.pop()
        try:
            name, _, text = mutants[index]
            results[index] = run(scratch, name, text)
        finally:
            free.append(scratch)

    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        list(pool.map(one, range(len(mutants))))
    counts = {}
    for (name, what, _), (outcome, line) in zip(mutants, results):
        counts[outcome] = counts.get(outcome, 0) + 1
        print(f"{outcome:16} {what}" + (f"\n                 {line}" if outcome == "missed" else ""))
    print(", ".join(f"{n} {outcome}" for outcome, n in sorted(counts.items())))
    if not args.scratch:
        shutil.rmtree(base)


if __name__ == "__main__":
    sys.exit(main())
