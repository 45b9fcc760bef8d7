#!/usr/bin/env python3
"""Counts the instructions of one event, plugin against floor, under callgrind.

usage: instructions.py ZANQUIL_BENCH OUT_JSON

Every case at every variable count runs on each side in a valgrind process of
its own, as many at a time as there are cores. zanquil_bench switches
collection on just around each event and dumps two runs of the same number of
events, and the client requests' own cost alone; an event's count is a run's
total less that cost, over the events. The two runs must agree to within one
instruction an event (the allocator's paths still vary by a few instructions
over many events with the largest tables); the count is their mean, to the
nearest instruction. Writes OUT_JSON, an array of
{"case", "variables", "plugin", "floor"} (instructions per event), and prints
the counts and a table of them.
"""
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile


def events_for(variables):
    # Enough events that a count is an average over many, few enough that
    # the largest tables stay quick under callgrind.
    return max(50, 100000 // variables)


def count(binary, case, variables, side, workdir):
    events = events_for(variables)
    out = os.path.join(workdir, f"{case}.{variables}.{side}")
    cmd = ["valgrind", "--tool=callgrind", "--collect-atstart=no",
           f"--callgrind-out-file={out}", binary, "--instructions", case,
           str(variables), side, str(events)]
    try:
        run = subprocess.run(cmd, capture_output=True, text=True)
    except FileNotFoundError:
        raise RuntimeError("valgrind is not installed (cmake/install-deps.sh bench installs it)")
    if run.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} failed ({run.returncode}):\n{run.stderr}")
    totals = {}
    for n in (1, 2, 3):
        dump = open(f"{out}.{n}", encoding="latin-1").read()
        trigger = re.search(r"^desc: Trigger: Client Request: (\S+)$", dump, re.M)
        summary = re.search(r"^summary: (\d+)$", dump, re.M)
        if not trigger or not summary:
            raise RuntimeError(f"{out}.{n} holds no trigger or summary line")
        totals[trigger.group(1).rsplit("/", 1)[1]] = int(summary.group(1))
    runs = [(totals[r] - totals["requests"]) / events for r in ("1", "2")]
    if abs(runs[0] - runs[1]) >= 1:
        raise RuntimeError(f"{case} {variables} {side}: the two runs of {events} events differ, "
                           f"{runs[0]:.2f} and {runs[1]:.2f} instructions an event")
    return events, runs


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[1])
    binary, out_path = sys.argv[1:]
    listing = subprocess.run([binary, "--list"], capture_output=True, text=True, check=True)
    points = [(c, int(v)) for c, v in (line.split() for line in listing.stdout.splitlines())]
    jobs = [(c, v, side) for c, v in points for side in ("plugin", "floor")]
    counts = {}
    with tempfile.TemporaryDirectory(prefix="zanquil-callgrind-") as workdir, \
            concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        futures = {pool.submit(count, binary, *job, workdir): job for job in jobs}
        for future in concurrent.futures.as_completed(futures):
            case, variables, side = futures[future]
            try:
                events, runs = future.result()
            except RuntimeError as e:
                sys.exit(f"instructions.py: {e}")
            counts[(case, variables, side)] = round(sum(runs) / 2)
            print(f"{case} {variables} {side}: {runs[0]:.2f} instructions an event, "
                  f"{runs[1]:.2f} in the second run of {events} events")
    rows = [{"case": c, "variables": v, "plugin": counts[(c, v, "plugin")],
             "floor": counts[(c, v, "floor")]} for c, v in points]
    with open(out_path, "w") as f:
        json.dump(rows, f, indent=1)
        f.write("\n")
    print(f"\nInstructions per event ({out_path}):\n")
    print("| case | variables | plugin | floor | plugin − floor | plugin/floor |")
    print("|---|---:|---:|---:|---:|---:|")
    for r in rows:
        p, f = r["plugin"], r["floor"]
        print(f"| {r['case']} | {r['variables']} | {p} | {f} | {p - f} | {p / f:.3f} |")
    sizes = sorted({v for _, v in points})
    if len(sizes) >= 2:
        small, large = sizes[-2], sizes[-1]
        print(f"\nInstructions per variable, from {small} to {large} variables:\n")
        print("| case | plugin | floor |")
        print("|---|---:|---:|")
        for case in dict.fromkeys(c for c, _ in points):
            slope = [(counts[(case, large, s)] - counts[(case, small, s)]) / (large - small)
                     for s in ("plugin", "floor")]
            print(f"| {case} | {slope[0]:.1f} | {slope[1]:.1f} |")


if __name__ == "__main__":
    main()
