#!/usr/bin/env python3
"""Speed and memory of matrixdemo and arraydemo against plain stdio.

Each program is measured against its scanf/printf rendition (tests/stdio),
built with the same flags, on the inputs its users type:

- full-precision elements (matrix elements as "%.17g" writes them, of
  magnitudes from 1e-5 to 1e5, some of them integers; arrays of random 32-bit
  ints) and short ones (matrix elements as "%.2f" writes them, array elements
  of up to four digits), each at three sizes: matrices of 100 x 100,
  1000 x 1000 and 2000 x 2000, arrays of 10,000, 1,000,000 and 4,000,000
  (the largest repeat the first million elements four times);
- a run of one element, as a learner's or a grader's small case, measured as
  the median of many paired runs.

The inputs are generated from a fixed seed in a temporary folder. Each
program's output must equal its rendition's (addresses masked) on every input
before anything is timed. Each run reads its input from the file and writes to
/dev/null, pinned to one CPU, the two sides alternating; the measuring helper
reports its CPU time (user + system), wall time and peak resident memory.
The report heads with the build measured, the compile and link flags read
from the command lines CMake generated, and the CPU used; it ends with the
goals, and the exit status is 1 when one of them fails.

Usage: bench.py BIN_DIR [--cpu N] [--small-runs N] [--medium-runs N] [--runs N] [--large-runs N]
                        [--build-dir DIR] [--build-type T] [--compiler C] [--lto on|off]
"""

import argparse
import fcntl
import glob
import hashlib
import os
import random
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

SEED = 20261222
MATRIX_SIDES = (100, 1000, 2000)
ARRAY_SIZES = (10_000, 1_000_000, 4_000_000)
KINDS = ("full", "short")
STREAM = 1_000_000  # distinct elements of each kind; the largest inputs repeat them
KIND_NAMES = {"full": "full precision", "short": "short"}
MEMORY_ALLOWANCE_KIB = 1024

# The goals, each on the ratio ours / rendition of CPU time: (program, kind,
# elements, the highest ratio that holds).
SPEED_GOALS = [
    ("matrixdemo", "full", 1_000_000, 0.13),
    ("matrixdemo", "short", 1_000_000, 0.13),
    ("arraydemo", "full", 1_000_000, 0.10),
    ("arraydemo", "short", 1_000_000, 0.10),
    ("matrixdemo", "full", 10_000, 0.25),
    ("matrixdemo", "short", 10_000, 0.25),
    ("arraydemo", "full", 10_000, 0.25),
    ("arraydemo", "short", 10_000, 0.25),
    # No slower than stdio, within the noise of a median of many paired runs.
    ("matrixdemo", "full", 1, 1.05),
    ("arraydemo", "full", 1, 1.05),
]


# Inputs ---------------------------------------------------------------------

def full_matrix_element(rng):
    if rng.random() < 0.1:
        return str(rng.randint(-100_000, 100_000))
    value = 10.0 ** rng.uniform(-5, 5)
    return f"{-value if rng.random() < 0.5 else value:.17g}"


def short_matrix_element(rng):
    return f"{rng.uniform(-10_000, 10_000):.2f}"


def full_array_element(rng):
    return str(rng.getrandbits(32) - 2**31)


def short_array_element(rng):
    return str(int(rng.random() * 19_999) - 9999)


ELEMENTS = {
    ("matrixdemo", "full"): full_matrix_element,
    ("matrixdemo", "short"): short_matrix_element,
    ("arraydemo", "full"): full_array_element,
    ("arraydemo", "short"): short_array_element,
}


class Case:
    """One input of one program, and what its runs measured."""

    def __init__(self, program, kind, elements, shape, path, pairs):
        self.program, self.kind, self.elements, self.shape = program, kind, elements, shape
        self.path, self.pairs = path, pairs
        self.results = {}

    def __str__(self):
        return f"{self.program} {self.shape}, {KIND_NAMES[self.kind]}"


def write_inputs(folder, program, kind, shapes):
    """Writes the inputs of one program and kind, of the elements of one
    stream: each input holds its first elements, and the largest repeat the
    stream's first million. shapes is a list of (elements, header, elements
    per line), that last 1 or a divisor of a million; returns the paths."""
    rng = random.Random(f"{SEED} {program} {kind}")
    element = ELEMENTS[(program, kind)]
    stream = [element(rng) for _ in range(min(STREAM, max(elements for elements, _, _ in shapes)))]
    paths = []
    for elements, header, per_line in shapes:
        paths.append(os.path.join(folder, f"{program}-{kind}-{elements}.txt"))
        with open(paths[-1], "w") as file:
            file.write(header + "\n")
            for start in range(0, elements, per_line if per_line > 1 else STREAM):
                if per_line == 1:
                    file.write("\n".join(stream[:min(STREAM, elements - start)]) + "\n")
                else:
                    file.write(" ".join(stream[start % STREAM:start % STREAM + per_line]) + "\n")
    return paths


def make_cases(folder, arguments):
    pairs = {1: arguments.small_runs, 10_000: arguments.medium_runs, 1_000_000: arguments.runs,
             4_000_000: arguments.large_runs}
    cases = []
    for program in ("matrixdemo", "arraydemo"):
        for kind in KINDS:
            if program == "matrixdemo":
                shapes = [(side * side, f"{side} {side}", side, f"{side} x {side}") for side in MATRIX_SIDES]
            else:
                shapes = [(size, f"{size}", 1, f"{size:,} elements") for size in ARRAY_SIZES]
            if kind == "full":  # the one-element run, of the full-precision kind
                shapes.insert(0, (1, "1 1", 1, "1 x 1") if program == "matrixdemo" else (1, "1", 1, "1 element"))
            paths = write_inputs(folder, program, kind, [shape[:3] for shape in shapes])
            for (elements, _, _, shape), path in zip(shapes, paths):
                cases.append(Case(program, kind, elements, shape, path, pairs[elements]))
    cases.sort(key=lambda case: case.elements)
    return cases


# Running ----------------------------------------------------------------------

def choose_cpu(requested):
    """The CPU to run on, and how it was chosen. By default the least busy, over
    half a second, of those this process may use, neither the last (the busiest
    on shared machines) nor, where there are others, the first (which takes
    most interrupts)."""
    allowed = sorted(os.sched_getaffinity(0))
    if requested is not None:
        if requested not in allowed:
            sys.exit(f"bench: CPU {requested} is not one this process may use ({allowed})")
        return requested, "chosen with --cpu"
    candidates = allowed[:-1] or allowed
    if len(candidates) > 2:
        candidates = candidates[1:]

    def busy():
        times = {}
        with open("/proc/stat") as stat:
            for line in stat:
                name, *fields = line.split()
                if name.startswith("cpu") and name[3:].isdigit():
                    values = [int(field) for field in fields]
                    times[int(name[3:])] = sum(values) - values[3] - values[4]  # less idle and iowait
        return times

    try:
        before = busy()
        time.sleep(0.5)
        after = busy()
        cpu = min(candidates, key=lambda c: (after.get(c, 0) - before.get(c, 0), c))
    except OSError:
        cpu = candidates[0]
    return cpu, (f"the least busy over half a second of CPUs {candidates[0]}-{candidates[-1]}; "
                 f"--cpu N or BENCH_CPU=N chooses another")


class Runner:
    def __init__(self, bin_dir, cpu):
        self.bin_dir, self.cpu = bin_dir, cpu
        self.measure = os.path.join(bin_dir, "measure")

    def timed(self, program, input_path):
        """One run under the measuring helper, output to /dev/null, on the CPU
        this process is pinned to: returns
        (CPU seconds, wall seconds, peak resident KiB)."""
        with open(input_path, "rb") as stdin, open(os.devnull, "wb") as stdout:
            done = subprocess.run([self.measure, os.path.join(self.bin_dir, program)], stdin=stdin,
                                  stdout=stdout, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            sys.exit(f"bench: {program} ended with status {done.returncode}: {done.stderr}")
        wall, peak, user, system = done.stderr.splitlines()[-1].split()
        return float(user) + float(system), float(wall), int(peak)

    def start_check(self, program, input_path):
        """Starts the program with its output to a digest of it (a process of
        this script), that lines of its own; returns both processes."""
        with open(input_path, "rb") as stdin:
            child = subprocess.Popen([os.path.join(self.bin_dir, program)], stdin=stdin, stdout=subprocess.PIPE)
        try:  # fewer, larger writes: stdio writes 4 KiB at a time
            fcntl.fcntl(child.stdout, fcntl.F_SETPIPE_SZ, 1 << 20)
        except (AttributeError, OSError):
            pass
        digest = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--digest"], stdin=child.stdout,
                                  stdout=subprocess.PIPE, text=True)
        child.stdout.close()
        return child, digest

    def masked_output(self, program, input_path):
        """The program's output, each address replaced by "A"."""
        with open(input_path, "rb") as stdin:
            done = subprocess.run([os.path.join(self.bin_dir, program)], stdin=stdin, stdout=subprocess.PIPE)
        return b"".join(mask_addresses([done.stdout]))


def digest(stream):
    """The SHA-1 of a program's output, each address replaced by "A"."""
    digest = hashlib.sha1()
    for chunk in mask_addresses(read_lines(stream)):
        digest.update(chunk)
    return digest.hexdigest()


def read_lines(stream, size=1 << 22):
    """Yields the stream in chunks that end at a line end, but where a line is
    longer than a chunk (the prompts of a whole session are one line), in parts
    of that line: those hold no heading, which is a short line of its own."""
    rest = b""
    while data := stream.read(size):
        end = data.rfind(b"\n") + 1
        if end == 0:
            yield rest + data
            rest = b""
        else:
            yield rest + data[:end]
            rest = data[end:]
    if rest:
        yield rest


# Where arraydemo's address listings begin; each of their lines ends in an address.
ADDRESS_HEADINGS = (b"Adresy prvku pole v sestnactkove soust.\n", b"Adresy prvku pole v desitkove soust.\n")


def find_line(chunk, line):
    """Where a line of a chunk of whole lines begins, or -1."""
    if chunk.startswith(line):
        return 0
    at = chunk.find(b"\n" + line)
    return at + 1 if at >= 0 else -1


def mask_addresses(chunks):
    """Replaces the address that ends each line of the address listings by
    "A", where every line has the form "Adresa prvku[i]: ADDRESS". The text of
    a listing is split at each ": " and at each line end, and of the pieces
    those at even places are kept: each line's text up to its address. A
    listing whose lines are not all of that form comes out otherwise, and so
    still differs from the rendition's."""
    listing = False
    for chunk in chunks:
        out = []
        while chunk:
            found = [(at, heading) for heading in ADDRESS_HEADINGS if (at := find_line(chunk, heading)) >= 0]
            at, heading = min(found) if found else (len(chunk), b"")
            body, chunk = chunk[:at], chunk[at + len(heading):]
            if listing and body:
                body = b"A\n".join(body.replace(b": ", b": \n").split(b"\n")[0::2])
            out += [body, heading]
            listing = listing or bool(heading)
        yield b"".join(out)


def check_output(runner, case):
    """Exits, saying where, unless the program writes what its rendition writes;
    the two run at once, each with its digest in a process of its own."""
    programs = (case.program, "stdio_" + case.program)
    running = [runner.start_check(program, case.path) for program in programs]
    digests = []
    for program, (child, digester) in zip(programs, running):
        digests.append(digester.communicate()[0].strip())
        status = child.wait()
        if status != 0 or digester.returncode != 0:
            sys.exit(f"bench: {program} ended with status {status} on the input {case}")
    if digests[0] == digests[1]:
        return
    ours, theirs = (runner.masked_output(program, case.path) for program in programs)
    at = next((i for i in range(0, min(len(ours), len(theirs)), 4096) if ours[i:i + 4096] != theirs[i:i + 4096]),
              min(len(ours), len(theirs)))
    at = next((i for i in range(at, at + 4096) if ours[i:i + 1] != theirs[i:i + 1]), at)
    start = max(0, at - 60)
    sys.exit(f"bench: {case}: the output differs from the rendition's at byte {at} (addresses masked):\n"
             f"  {case.program}: {ours[start:at + 60]!r}\n  stdio_{case.program}: {theirs[start:at + 60]!r}\n"
             f"no figure is reported")


def measure(runner, case):
    ours, theirs = case.program, "stdio_" + case.program
    samples = {ours: [], theirs: []}
    if case.elements <= 10_000:  # a warm-up pair; larger inputs were just read by the check
        runner.timed(ours, case.path)
        runner.timed(theirs, case.path)
    for i in range(case.pairs):
        for program in ((ours, theirs) if i % 2 == 0 else (theirs, ours)):
            samples[program].append(runner.timed(program, case.path))
    for program, runs in samples.items():
        case.results[program] = {
            "cpu": statistics.median(run[0] for run in runs),
            "wall": statistics.median(run[1] for run in runs),
            "peak": max(run[2] for run in runs),
        }
    case.cpu_ratio = case.results[ours]["cpu"] / case.results[theirs]["cpu"]
    case.wall_ratio = case.results[ours]["wall"] / case.results[theirs]["wall"]


# The build ------------------------------------------------------------------

FLAG_TARGETS = ("matrixdemo", "arraydemo", "os", "numbers", "streams", "stdio_matrixdemo", "stdio_arraydemo")


def without_operands(words):
    """The flags of a compile or link command line: without the compiler, the
    files it reads and writes, include folders and dependency-file options."""
    flags = []
    skip = keep = False
    for word in words:
        if skip or keep:
            if keep:
                flags.append(word)
            skip = keep = False
        elif word in ("-Xlinker", "-Xassembler", "-Xpreprocessor", "-Xclang", "-z", "-mllvm", "--param", "-include"):
            flags.append(word)
            keep = True  # and the word after it
        elif word in ("-o", "-c", "-MT", "-MF", "-MQ", "-isystem"):
            skip = True
        elif word in ("-MD", "-MMD") or word.startswith(("-I", "-isystem")):
            pass
        elif not word.startswith("-") or word.startswith("-l"):
            pass  # the compiler, sources, objects, libraries
        else:
            flags.append(word)
    return flags


def makefile_flags(build_dir, target):
    """(compile flags, link flags or None) of a target, from the files the
    Makefile generators write in its CMakeFiles/TARGET.dir."""
    found = glob.glob(os.path.join(glob.escape(build_dir), "**", "CMakeFiles", f"{target}.dir", "flags.make"),
                      recursive=True)
    if not found:
        return None
    settings = {}
    with open(found[0]) as file:
        for line in file:
            name, equals, value = line.partition(" = ")
            if equals and not name.startswith("#"):
                settings[name.strip()] = value.strip()
    compile_flags = without_operands(shlex.split(settings.get("CXX_FLAGS", "") + " " +
                                                 settings.get("CXX_DEFINES", "")))
    link_flags = None
    link = os.path.join(os.path.dirname(found[0]), "link.txt")
    if os.path.exists(link):
        with open(link) as file:
            words = shlex.split(file.readline())
        if "-o" in words:  # an executable's, not an archiver's
            link_flags = without_operands(words)
    return compile_flags, link_flags


def ninja_flags(build_dir, target):
    """(compile flags, link flags or None) of a target, from the variables of
    its compile and link statements in the build.ninja the Ninja generator writes."""
    path = os.path.join(build_dir, "build.ninja")
    if not os.path.exists(path):
        return None
    compile_flags = link_flags = None
    with open(path) as file:
        statement = None
        variables = {}
        for line in list(file) + ["\n"]:
            if line.startswith("  ") and statement:
                name, _, value = line.strip().partition(" = ")
                variables[name] = value
                continue
            if statement == "compile" and compile_flags is None:
                compile_flags = without_operands(shlex.split(variables.get("FLAGS", "") + " " +
                                                             variables.get("DEFINES", "")))
            elif statement == "link" and link_flags is None:
                link_flags = without_operands(shlex.split(variables.get("FLAGS", "") + " " +
                                                          variables.get("LINK_FLAGS", "")))
            statement, variables = None, {}
            if line.startswith("build "):
                rule = line.split(":", 1)[1].split()[0] if ":" in line else ""
                if rule.startswith(f"CXX_COMPILER__{target}_"):
                    statement = "compile"
                elif rule.startswith(f"CXX_EXECUTABLE_LINKER__{target}_"):
                    statement = "link"
    return None if compile_flags is None else (compile_flags, link_flags)


def build_flags(build_dir):
    """Lines that name each target's compile and link flags, targets of the
    same flags together; None where the build's files can't be read."""
    flags = {}
    for target in FLAG_TARGETS:
        found = (makefile_flags(build_dir, target) or ninja_flags(build_dir, target)) if build_dir else None
        if found is None:
            return None
        flags[target] = found
    lines = []
    for which, index in (("compile", 0), ("link", 1)):
        groups = {}
        for target, found in flags.items():
            if found[index] is not None:
                groups.setdefault(" ".join(found[index]), []).append(target)
        for text, targets in groups.items():
            lines.append(f"{which} flags ({', '.join(targets)}): {text or 'none'}")
    return lines


def describe_cpu(cpu):
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as file:
            model = next((line.split(":", 1)[1].strip() for line in file if line.startswith("model name")), model)
    except OSError:
        pass
    return f"{model}, {os.cpu_count()} CPUs; pinned to CPU {cpu}"


# The report -----------------------------------------------------------------

def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def duration(seconds):
    return f"{seconds * 1000:.1f} ms" if seconds >= 0.01 else f"{seconds * 1000:.2f} ms"


def report(arguments, cpu, how_chosen, cases, flag_lines):
    print(f"build: {arguments.build_type or 'no build type'}, {arguments.compiler}, "
          f"link-time optimisation {arguments.lto}")
    for line in flag_lines or [f"flags: not read (no Makefile or Ninja build files in {arguments.build_dir})"]:
        print(line)
    print(f"CPU: {describe_cpu(cpu)} ({how_chosen})")
    print(f"medians of paired runs, alternating: {arguments.small_runs} pairs of one element, "
          f"{arguments.medium_runs} of 10,000, {arguments.runs} of 1,000,000, {arguments.large_runs} of 4,000,000; "
          f"input from a file, output to /dev/null; CPU time is user + system")
    print()
    print("| program | input | size | file | CPU time | stdio CPU time | CPU ratio | "
          "wall time | stdio wall time | wall ratio | peak RSS | stdio peak RSS |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for case in cases:
        ours, theirs = case.results[case.program], case.results["stdio_" + case.program]
        print(f"| {case.program} | {KIND_NAMES[case.kind]} | {case.shape} | {os.path.getsize(case.path) / 1e6:.2f} MB | "
              f"{duration(ours['cpu'])} | {duration(theirs['cpu'])} | {case.cpu_ratio:.3f} | "
              f"{duration(ours['wall'])} | {duration(theirs['wall'])} | {case.wall_ratio:.3f} | "
              f"{mib(ours['peak'])} | {mib(theirs['peak'])} |")

    print()
    print("goals (CPU time of stdio's, peak memory against stdio's):")
    failures = []
    by_key = {(case.program, case.kind, case.elements): case for case in cases}
    for program, kind, elements, limit in SPEED_GOALS:
        case = by_key[(program, kind, elements)]
        name = f"{case} at most {limit:.2f} of stdio's CPU time"
        held = case.cpu_ratio <= limit
        print(f"  {'holds' if held else 'FAILS'}: {name}: {case.cpu_ratio:.3f}")
        if not held:
            failures.append(f"{name}: {case.cpu_ratio:.3f}")
    worst = max(cases, key=lambda c: c.results[c.program]["peak"] - c.results["stdio_" + c.program]["peak"])
    over = [c for c in cases
            if c.results[c.program]["peak"] > c.results["stdio_" + c.program]["peak"] + MEMORY_ALLOWANCE_KIB]
    extra = worst.results[worst.program]["peak"] - worst.results["stdio_" + worst.program]["peak"]
    print(f"  {'holds' if not over else 'FAILS'}: peak memory within 1 MiB of stdio's at every size: "
          f"at most {extra / 1024:+.2f} MiB ({worst})")
    for case in over:
        extra = case.results[case.program]["peak"] - case.results["stdio_" + case.program]["peak"]
        failures.append(f"{case}: peak memory within 1 MiB of stdio's: {extra / 1024:+.2f} MiB")
    return failures


def main():
    if sys.argv[1:] == ["--digest"]:  # a check's digest of a program's output
        print(digest(sys.stdin.buffer))
        return 0
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("bin_dir", help="the folder of the programs, their renditions and the measuring helper")
    environment_cpu = os.environ.get("BENCH_CPU")
    parser.add_argument("--cpu", type=int, default=int(environment_cpu) if environment_cpu else None,
                        help="the CPU to run on (default: BENCH_CPU, or the least busy but the first and last)")
    parser.add_argument("--runs", type=int, default=3, help="pairs of runs at 1,000,000 elements")
    parser.add_argument("--large-runs", type=int, default=1, help="pairs of runs at 4,000,000 elements")
    parser.add_argument("--medium-runs", type=int, default=31, help="pairs of runs at 10,000 elements")
    parser.add_argument("--small-runs", type=int, default=201, help="pairs of runs of one element")
    parser.add_argument("--build-dir", help="the build folder, whose command lines name the flags "
                                            "(default: BIN_DIR's parent, where it holds a CMakeCache.txt)")
    parser.add_argument("--build-type", default="unstated", help="CMAKE_BUILD_TYPE of the build measured")
    parser.add_argument("--compiler", default="unstated", help="the compiler and its version")
    parser.add_argument("--lto", default="unstated", help="whether link-time optimisation is on")
    arguments = parser.parse_args()
    if arguments.build_dir is None:
        parent = os.path.dirname(os.path.abspath(arguments.bin_dir))
        if os.path.exists(os.path.join(parent, "CMakeCache.txt")):
            arguments.build_dir = parent

    cpu, how_chosen = choose_cpu(arguments.cpu)
    runner = Runner(arguments.bin_dir, cpu)
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="heapdemos-bench-") as folder:
        progress = lambda what: print(f"bench: {time.monotonic() - started:5.1f} s: {what}", file=sys.stderr)
        progress("generating the inputs")
        cases = make_cases(folder, arguments)
        progress("checking each output against the rendition's")
        for case in cases:
            check_output(runner, case)
        # This process waits on that CPU too, while each run has it alone; the
        # runs inherit it.
        os.sched_setaffinity(0, {cpu})
        for case in cases:
            progress(f"measuring {case}")
            measure(runner, case)
        progress("done")
        failures = report(arguments, cpu, how_chosen, cases, build_flags(arguments.build_dir))
    sys.stdout.flush()
    for failure in failures:
        print(f"bench: goal failed: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
