#!/usr/bin/env python3
"""Draws per-event time against the number of main-sequence variables, log-log,
plugin and floor for each case, from a Google Benchmark JSON file.

usage: plot.py BENCH_JSON OUT_SVG
"""
import os
import sys

import matplotlib

matplotlib.use("svg")
# Text as text, and fixed ids: a smaller file, the same bytes for the same results.
matplotlib.rcParams["svg.fonttype"] = "none"
matplotlib.rcParams["svg.hashsalt"] = "zanquil-bench"
import matplotlib.pyplot as plt  # noqa: E402  (after the backend is chosen)

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from bench_results import cases, context, medians  # noqa: E402


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown CPU"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.split("\n\n")[1])
    bench_json, out_svg = sys.argv[1:]
    times = medians(bench_json)
    shown = cases(times)
    columns = 3
    rows = (len(shown) + columns - 1) // columns
    fig, axes = plt.subplots(rows, columns, figsize=(12, 3.6 * rows), sharex=True, sharey=True,
                             squeeze=False)
    for ax, case in zip(axes.flat, shown):
        for side, style in (("plugin", "o-"), ("floor", "s--")):
            points = sorted((v, t) for (c, s, v), t in times.items() if c == case and s == side)
            ax.plot([v for v, _ in points], [t / 1000 for _, t in points], style, label=side,
                    markersize=4)
        ax.set_xscale("log")
        ax.set_yscale("log")
        ax.set_title(case, fontsize=10)
        ax.grid(True, which="major", linewidth=0.3)
    for ax in axes.flat[len(shown):]:
        ax.set_visible(False)
    for ax in axes[-1]:
        ax.set_xlabel("main-sequence variables")
    for ax in axes[:, 0]:
        ax.set_ylabel("µs per event (median)")
    axes[0][0].legend()
    ctx = context(bench_json)
    fig.suptitle(f"ZanquilPlugin handlers, plugin against floor\n{cpu_model()}, "
                 f"{ctx.get('num_cpus', os.cpu_count())} CPUs, {ctx.get('date', '')[:10]}",
                 fontsize=11)
    fig.tight_layout()
    # No creation date in the file, so that the same results draw the same bytes.
    fig.savefig(out_svg, metadata={"Date": None})


if __name__ == "__main__":
    main()
