#!/usr/bin/env python3
"""Prints the plugin/floor table of the medians in a Google Benchmark JSON file,
and each case's cost per main-sequence variable.

usage: ratios.py [BENCH_JSON]   (default build/bench.json)
"""
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from bench_results import cases, medians, per_variable  # noqa: E402


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "build/bench.json"
    times = medians(path)
    print(f"Median time per event, ns ({path}):\n")
    print("| case | variables | plugin | floor | plugin/floor |")
    print("|---|---:|---:|---:|---:|")
    order = {case: i for i, case in enumerate(cases(times))}
    for case, variables in sorted({(c, v) for c, _, v in times}, key=lambda k: (order[k[0]], k[1])):
        plugin, floor = times.get((case, "plugin", variables)), times.get((case, "floor", variables))
        if plugin and floor:
            print(f"| {case} | {variables} | {plugin:.0f} | {floor:.0f} | {plugin / floor:.2f} |")
    print("\nTime per variable, ns (from the two largest tables):\n")
    print("| case | plugin | floor |")
    print("|---|---:|---:|")
    for case in cases(times):
        p, f = (per_variable(times, case, side) for side in ("plugin", "floor"))
        if p is not None and f is not None:
            print(f"| {case} | {p:.3f} | {f:.3f} |")


if __name__ == "__main__":
    main()
