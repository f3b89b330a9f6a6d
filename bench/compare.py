#!/usr/bin/env python3
"""Runs a benchmark program several times, pinned, with every benchmark
repeated and the repetitions interleaved, and prints for each benchmark the
range of its medians over the runs and, for each pair asked for, the range of
the per-run ratio of their medians. The box may be shared: read the ranges,
not single figures, and note the load average printed with them.

usage: compare.py [--runs N] [--repetitions N] [--cpus LIST] [--metric M]
                  PROGRAM FILTER [OURS,PEER ...]

M is cpu_time (default), real_time, or the name of a counter. OURS and PEER
are benchmark names as the program prints them (e.g. BM_AlphaBlit_Velkor).
The ratio is OURS / PEER of the metric: below 1 ours takes less time; for a
rate counter (items_per_second) above 1 ours does more.
"""
import argparse
import json
import os
import subprocess
import sys


def one_run(args):
    command = ["taskset", "-c", args.cpus, args.program, "--benchmark_filter=" + args.filter,
               "--benchmark_repetitions=%d" % args.repetitions, "--benchmark_enable_random_interleaving=true",
               "--benchmark_report_aggregates_only=true", "--benchmark_format=json"]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    medians = {}
    for bench in json.loads(output)["benchmarks"]:
        if bench.get("aggregate_name") != "median":
            continue
        value = bench[args.metric] if args.metric in bench else None
        if value is not None:
            medians[bench["run_name"]] = float(value)
    return medians


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--cpus", default="1")
    parser.add_argument("--metric", default="cpu_time")
    parser.add_argument("program")
    parser.add_argument("filter")
    parser.add_argument("pairs", nargs="*")
    args = parser.parse_args()

    print("load average before: %.2f %.2f %.2f" % os.getloadavg())
    runs = [one_run(args) for _ in range(args.runs)]
    print("load average after:  %.2f %.2f %.2f" % os.getloadavg())
    names = sorted({name for run in runs for name in run})
    print("%s over %d runs (median of %d interleaved repetitions each), pinned to CPU %s:"
          % (args.metric, args.runs, args.repetitions, args.cpus))
    for name in names:
        values = [run[name] for run in runs if name in run]
        print("  %-60s %12.4g .. %-12.4g" % (name, min(values), max(values)))
    for pair in args.pairs:
        ours, peer = pair.split(",")
        ratios = [run[ours] / run[peer] for run in runs if ours in run and peer in run and run[peer] > 0]
        if not ratios:
            print("  %s: no figures" % pair, file=sys.stderr)
            continue
        print("  ratio %s / %s: %.2f .. %.2f" % (ours, peer, min(ratios), max(ratios)))


if __name__ == "__main__":
    main()
