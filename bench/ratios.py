#!/usr/bin/env python3
"""Prints plugin/floor ratios of the medians in a Google Benchmark JSON file."""
import json
import sys

path = sys.argv[1] if len(sys.argv) > 1 else "build/bench.json"
medians = {}
for b in json.load(open(path))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        medians[b["run_name"]] = b["real_time"]
print("| case | vars | plugin ns | floor ns | plugin/floor |")
print("|---|---|---|---|---|")
for name in sorted(medians):
    case, impl, vars_ = name.split("/")
    if impl != "plugin":
        continue
    floor = medians.get(f"{case}/floor/{vars_}")
    if floor:
        plugin = medians[name]
        print(f"| {case[3:]} | {vars_} | {plugin:.0f} | {floor:.0f} | {plugin / floor:.2f} |")
