#!/usr/bin/env python3
"""Bulk speed and memory of matrixdemo and arraydemo against plain stdio.

Generates a 1000 x 1000 matrix input and a 1,000,000-element array input from
a fixed seed, checks that each program writes what its scanf/printf baseline
(tests/stdio) writes (addresses aside), then times both, alternating, with
standard input from the file and standard output to /dev/null. It fails when
a program takes more than 0.13 of its baseline's time, or more than 2 MiB of
memory above it.
The build's description, which the bench target passes from CMake, heads the
report.

Usage: bench.py BIN_DIR [--runs N] [--build-type T] [--compiler C] [--lto on|off] [--flags F]
"""

import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

SEED = 20261222
ROWS = COLUMNS = 1000
ELEMENTS = 1_000_000
RATIO_TARGET = 0.13
MEMORY_ALLOWANCE_KIB = 2 * 1024


def matrix_input():
    rng = random.Random(SEED)
    lines = [f"{ROWS} {COLUMNS}"]
    for _ in range(ROWS):
        lines.append(" ".join(f"{rng.uniform(-10000, 10000):.2f}" for _ in range(COLUMNS)))
    return "\n".join(lines) + "\n"


def array_input():
    rng = random.Random(SEED)
    values = (str(rng.randint(-2**31, 2**31 - 1)) for _ in range(ELEMENTS))
    return f"{ELEMENTS}\n" + "\n".join(values) + "\n"


def run(bin_dir, program, input_path, output_path):
    """One run, on one core where taskset exists, so that both sides meet the
    same CPU; returns (wall seconds, peak resident KiB)."""
    command = [os.path.join(bin_dir, "measure"), os.path.join(bin_dir, program)]
    if shutil.which("taskset"):
        command = ["taskset", "-c", str(sorted(os.sched_getaffinity(0))[-1])] + command
    with open(input_path, "rb") as stdin, open(output_path, "wb") as stdout:
        done = subprocess.run(command, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"{program} ended with status {done.returncode}: {done.stderr}")
    seconds, peak = done.stderr.splitlines()[-1].split()
    return float(seconds), int(peak)


def output_of(bin_dir, program, input_path):
    with tempfile.NamedTemporaryFile() as output:
        run(bin_dir, program, input_path, output.name)
        # Addresses differ from run to run and program to program.
        return re.sub(rb"(Adresa prvku\[\d+\]: )\S+", rb"\1ADDRESS", output.read())


def measure(bin_dir, ours, input_path, elements, runs):
    baseline = "stdio_" + ours
    if output_of(bin_dir, ours, input_path) != output_of(bin_dir, baseline, input_path):
        sys.exit(f"{ours}: the output differs from the baseline's; no figure is reported")
    times = {ours: [], baseline: []}
    memory = {ours: 0, baseline: 0}
    for program in (ours, baseline):  # warm-up
        run(bin_dir, program, input_path, os.devnull)
    for _ in range(runs):
        for program in (ours, baseline):
            elapsed, peak = run(bin_dir, program, input_path, os.devnull)
            times[program].append(elapsed)
            memory[program] = max(memory[program], peak)
    ours_time = statistics.median(times[ours])
    baseline_time = statistics.median(times[baseline])
    return {
        "name": ours,
        "ours": ours_time,
        "baseline": baseline_time,
        "ratio": ours_time / baseline_time,
        "rate": elements / ours_time,
        "baseline_rate": elements / baseline_time,
        "memory": memory[ours],
        "baseline_memory": memory[baseline],
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin_dir")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--build-type", default="unstated", help="CMAKE_BUILD_TYPE of the build measured")
    parser.add_argument("--compiler", default="unstated", help="the compiler and its version")
    parser.add_argument("--lto", default="unstated", help="whether link-time optimisation is on")
    parser.add_argument("--flags", default="unstated", help="the compiler flags of the build type")
    arguments = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        inputs = {}
        for name, text in (("matrixdemo", matrix_input()), ("arraydemo", array_input())):
            inputs[name] = os.path.join(folder, name + ".txt")
            with open(inputs[name], "w") as file:
                file.write(text)
        results = [
            measure(arguments.bin_dir, "matrixdemo", inputs["matrixdemo"], ROWS * COLUMNS, arguments.runs),
            measure(arguments.bin_dir, "arraydemo", inputs["arraydemo"], ELEMENTS, arguments.runs),
        ]
        sizes = {name: os.path.getsize(path) for name, path in inputs.items()}

    print(f"build: {arguments.build_type or 'no build type'}, {arguments.compiler}, "
          f"link-time optimisation {arguments.lto}, flags: {arguments.flags.strip() or 'none'}")
    print(f"median of {arguments.runs} runs after a warm-up, input from a file, output to /dev/null")
    print()
    print("| program | input | time | baseline | ratio | elements/s | baseline elements/s | peak RSS | baseline peak RSS |")
    print("|---|---|---|---|---|---|---|---|---|")
    failed = False
    for r in results:
        print(f"| {r['name']} | {sizes[r['name']] / 1e6:.1f} MB | {r['ours'] * 1000:.1f} ms | "
              f"{r['baseline'] * 1000:.1f} ms | {r['ratio']:.3f} | {r['rate'] / 1e6:.1f} M | "
              f"{r['baseline_rate'] / 1e6:.1f} M | {r['memory'] / 1024:.1f} MiB | {r['baseline_memory'] / 1024:.1f} MiB |")
        if r["ratio"] > RATIO_TARGET:
            print(f"{r['name']}: ratio {r['ratio']:.3f} is above the target {RATIO_TARGET}")
            failed = True
        if r["memory"] > r["baseline_memory"] + MEMORY_ALLOWANCE_KIB:
            print(f"{r['name']}: peak memory is more than 2 MiB above the baseline's")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
