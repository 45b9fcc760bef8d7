"""Reads the medians of a Google Benchmark JSON file written by zanquil_bench."""
import json

# The cases in the order of bench/cases.h, for tables and the picture.
CASES = ["GateClosedEarly", "GateClosedLate", "MatchStartAnnounced", "BallSpawn",
         "GoalNoDecision", "GoalEndsMatch"]


def medians(path):
    """{(case, side, variables): median ns per event}, in the file's order."""
    with open(path) as f:
        report = json.load(f)
    times = {}
    for b in report["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        # BM_CASE/SIDE/VARIABLES, with /manual_time after it when the
        # benchmark timed itself.
        case, side, variables = b["run_name"].split("/")[:3]
        scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b["time_unit"]]
        times[(case[len("BM_"):], side, int(variables))] = b["real_time"] * scale
    return times


def cases(times):
    """The cases measured, in CASES' order, any others after them."""
    found = {c for c, _, _ in times}
    return [c for c in CASES if c in found] + sorted(found - set(CASES))


def per_variable(times, case, side):
    """The cost of one more variable, from the two largest tables measured."""
    sizes = sorted(v for c, s, v in times if c == case and s == side)
    if len(sizes) < 2:
        return None
    small, large = sizes[-2], sizes[-1]
    return (times[(case, side, large)] - times[(case, side, small)]) / (large - small)


def context(path):
    with open(path) as f:
        return json.load(f)["context"]
