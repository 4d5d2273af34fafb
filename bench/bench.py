#!/usr/bin/env python3
"""Speed and memory of matrixdemo and arraydemo against plain stdio.

Each program is measured against its scanf/printf rendition (tests/stdio),
built with the same flags, on inputs of one kind each, as its users type them:

- matrixdemo: full precision (17 significant digits, magnitudes log-uniform
  from 1e-5 to 1e5, either sign, one in ten an integer) at 100 x 100 and
  1000 x 1000; and at 300 x 300 and 1000 x 1000 zeros, exact ties (12.5, 125,
  0.125, -2.5, 3.5e+02), exponents up to +-300, small integers -20..20,
  leading zeros (0.00012345678901234567), values of 0 to 3 decimals, and
  explicit signs with CRLF line ends;
- arraydemo: random 32-bit ints and numbers of up to four digits, at 10,000,
  1,000,000 and 4,000,000 elements (the largest repeat the first million
  elements four times);
- a run of one full-precision element of each, as a learner's or a grader's
  small case, measured as the median of many rounds;
- for comparison only, with no goal: matrixdemo with one value in every
  element, the full-precision -1234.5678901234567 at 100 x 100 and
  1000 x 1000 and the tie 12.5 at 300 x 300 and 1000 x 1000. Every branch
  of the reading and the writing goes the same way each time, so these say
  what the per-element work costs where nothing is mispredicted, and what
  of a kind's time its mix of forms costs.

matrixdemo is also measured against a yardstick of our own (yardstick.cpp):
the whole input read at once, fast_float::from_chars, std::to_chars into one
buffer written at once.

heapdemos-check is timed on both programs, its table and random sessions
from a fixed seed, with memcheck where valgrind is installed and without,
before the rest is pinned to one CPU: it runs its sessions several at once.
Its goal is a check of at most 5 s of wall time, memcheck included.

The inputs are generated from a fixed seed in a temporary folder. Each
program's output (and the yardstick's) must equal its rendition's on every
input before anything is timed, but for arraydemo's addresses, which differ
from run to run: each listing of them must name the same addresses, each 4
bytes after the one before. Each run reads its input from
the file and writes to /dev/null, pinned to one CPU, the programs of an input
run in turn, the order reversed every other round; the measuring helper
reports its CPU time (user + system), wall time and peak resident memory.
The report heads with the build measured, the compile and link flags read
from the command lines CMake generated, the CPU used and the kinds of input;
it gives every row, then the goals (the ratio ours / stdio of CPU time of
each kind and size, matrixdemo 3 times faster than the yardstick on full
precision at 1000 x 1000, peak memory within 1 MiB of stdio's), and last the
goals missed. A missed goal is a figure, not a broken build: the exit status
is 0 after a complete measurement unless --fail-on-missed-goal asks for 1.

Usage: bench.py BIN_DIR [--cpu N] [--small-runs N] [--medium-runs N] [--mid-runs N] [--runs N] [--large-runs N]
                        [--build-dir DIR] [--build-type T] [--compiler C] [--lto on|off]
                        [--fail-on-missed-goal]
"""

import argparse
import fcntl
import glob
import hashlib
import os
import random
import re
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

SEED = 20261222
STREAM = 1_000_000  # distinct elements of each kind; the largest inputs repeat them
MEMORY_ALLOWANCE_KIB = 1024
# matrixdemo at least this many times faster than the yardstick, in CPU time,
# on full precision at 1000 x 1000.
YARDSTICK_GOAL = ("full", 1_000_000, 3.0)
YARDSTICK = "yardstick"


# Inputs ---------------------------------------------------------------------

def full_matrix_element(rng):
    if rng.random() < 0.1:
        return str(rng.randint(-100_000, 100_000))
    value = 10.0 ** rng.uniform(-5, 5)
    return f"{-value if rng.random() < 0.5 else value:.17g}"


def sign(rng):
    return "-" if rng.random() < 0.5 else ""


def zero_element(rng):
    return rng.choice(("0", "0", "0", "0.0", "0.00", "-0"))


def tie_element(rng):
    return rng.choice(("12.5", "125", "0.125", "-2.5", "3.5e+02"))


def exponent_element(rng):
    digits = rng.randint(1, 17)
    mantissa = f"{rng.uniform(1, 10):.{digits - 1}f}"
    return f"{sign(rng)}{mantissa}e{rng.randint(-300, 300):+03d}"


def small_integer_element(rng):
    return str(rng.randint(-20, 20))


def leading_zeros_element(rng):
    digits = str(rng.randint(10**16, 10**17 - 1))
    return f"{sign(rng)}0.{'0' * rng.randint(1, 4)}{digits}"


def decimals_element(rng):
    return f"{rng.uniform(-10_000, 10_000):.{rng.randint(0, 3)}f}"


def signed_element(rng):
    return f"{'-' if rng.random() < 0.5 else '+'}{rng.uniform(0, 10_000):.{rng.randint(0, 3)}f}"


def full_array_element(rng):
    return str(rng.getrandbits(32) - 2**31)


def short_array_element(rng):
    return str(int(rng.random() * 19_999) - 9999)


class Kind:
    """A kind of input: its elements, its line ends, its sizes and the goal at
    each size, the highest ratio ours / stdio of CPU time that holds."""

    def __init__(self, program, name, description, element, goals, line_end="\n"):
        self.program, self.name, self.description = program, name, description
        self.element, self.goals, self.line_end = element, goals, line_end


# matrixdemo's sizes are sides of a square; the goal of a size holds for every
# kind measured at it: 0.20 at 300 x 300, 0.13 at 1000 x 1000, tighter for
# full precision.
MATRIX_GOALS = {300: 0.20, 1000: 0.13}
KINDS = [
    Kind("matrixdemo", "full", "full precision: 17 significant digits, magnitudes 1e-5 to 1e5, "
         "either sign, a tenth integers", full_matrix_element, {1: 1.05, 100: 0.25, 1000: 0.12}),
    Kind("matrixdemo", "zeros", "zeros: 0, 0.0, 0.00, -0", zero_element, MATRIX_GOALS),
    Kind("matrixdemo", "ties", "exact ties: 12.5, 125, 0.125, -2.5, 3.5e+02", tie_element, MATRIX_GOALS),
    Kind("matrixdemo", "exponents", "exponents up to +-300: 1 to 17 digits", exponent_element, MATRIX_GOALS),
    Kind("matrixdemo", "integers", "small integers -20..20", small_integer_element, MATRIX_GOALS),
    Kind("matrixdemo", "leading-zeros", "leading zeros: 0.0 to 0.0000 then 17 digits, either sign",
         leading_zeros_element, MATRIX_GOALS),
    Kind("matrixdemo", "decimals", "0 to 3 decimals, magnitudes up to 1e4", decimals_element, MATRIX_GOALS),
    Kind("matrixdemo", "signs-crlf", "+ or - and 0 to 3 decimals, CRLF line ends", signed_element,
         MATRIX_GOALS, line_end="\r\n"),
    # One value in every element, with no goal: set against the kinds above,
    # they show what those kinds' mixes of forms cost.
    Kind("matrixdemo", "one-full", "one full-precision value, -1234.5678901234567, in every element",
         lambda rng: "-1234.5678901234567", {100: None, 1000: None}),
    Kind("matrixdemo", "one-tie", "one exact tie, 12.5, in every element", lambda rng: "12.5",
         {300: None, 1000: None}),
    # arraydemo's sizes are counts of elements; the largest repeat the first
    # million four times, and are measured for memory only.
    Kind("arraydemo", "full", "full precision: random 32-bit ints", full_array_element,
         {1: 1.05, 10_000: 0.25, 1_000_000: 0.10, 4_000_000: None}),
    Kind("arraydemo", "short", "short: up to four digits", short_array_element,
         {10_000: 0.25, 1_000_000: 0.10, 4_000_000: None}),
]


class Case:
    """One input of one program, and what its runs measured."""

    def __init__(self, kind, size, path, rounds):
        self.kind, self.size, self.path, self.rounds = kind, size, path, rounds
        self.program = kind.program
        self.elements = size * size if self.program == "matrixdemo" else size
        self.shape = f"{size} x {size}" if self.program == "matrixdemo" else f"{size:,} element{'s' if size != 1 else ''}"
        self.goal = kind.goals[size]
        self.results = {}

    def programs(self):
        """The programs run on this input: ours, its stdio rendition, and for
        matrixdemo the yardstick."""
        return (self.program, "stdio_" + self.program) + ((YARDSTICK,) if self.program == "matrixdemo" else ())

    def __str__(self):
        return f"{self.program} {self.shape}, {self.kind.name}"


def write_inputs(folder, kind):
    """Writes the inputs of one kind, at each of its sizes, of the elements of
    one stream: each input holds its first elements, and the largest repeat
    the stream's first million. A matrix has a line per row, an array an
    element per line. Returns the paths, size by size."""
    rng = random.Random(f"{SEED} {kind.program} {kind.name}")
    sizes = sorted(kind.goals)
    elements_of = (lambda size: size * size) if kind.program == "matrixdemo" else (lambda size: size)
    stream = [kind.element(rng) for _ in range(min(STREAM, elements_of(sizes[-1])))]
    end = kind.line_end
    paths = []
    for size in sizes:
        elements = elements_of(size)
        paths.append(os.path.join(folder, f"{kind.program}-{kind.name}-{elements}.txt"))
        with open(paths[-1], "w", newline="") as file:
            if kind.program == "matrixdemo":
                file.write(f"{size} {size}{end}")
                for start in range(0, elements, size):
                    file.write(" ".join(stream[start % STREAM:start % STREAM + size]) + end)
            else:
                file.write(f"{size}{end}")
                for start in range(0, elements, STREAM):
                    file.write(end.join(stream[:min(STREAM, elements - start)]) + end)
    return paths


def rounds_of(arguments, elements):
    """How many rounds of runs an input of this many elements is measured by."""
    if elements == 1:
        return arguments.small_runs
    if elements <= 10_000:
        return arguments.medium_runs
    if elements <= 100_000:
        return arguments.mid_runs
    return arguments.runs if elements <= 1_000_000 else arguments.large_runs


def make_cases(folder, arguments):
    cases = []
    for kind in KINDS:
        for size, path in zip(sorted(kind.goals), write_inputs(folder, kind)):
            cases.append(Case(kind, size, path, 0))
            cases[-1].rounds = rounds_of(arguments, cases[-1].elements)
    cases.sort(key=lambda case: (case.elements, case.program))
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
        """The program's output, its address listings checked and masked."""
        with open(input_path, "rb") as stdin:
            done = subprocess.run([os.path.join(self.bin_dir, program)], stdin=stdin, stdout=subprocess.PIPE)
        return b"".join(checked_and_masked([done.stdout]))


def digest(stream):
    """The SHA-1 of a program's output, its address listings checked and
    masked."""
    digest = hashlib.sha1()
    for chunk in checked_and_masked(read_lines(stream)):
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


# arraydemo's address listings: the heading of each, and the form of its
# lines, the element's position and its address, as glibc's "%p" writes it
# and then in decimal.
ADDRESS_LISTINGS = {
    b"Adresy prvku pole v sestnactkove soust.\n": b"Adresa prvku[%d]: 0x%x\n",
    b"Adresy prvku pole v desitkove soust.\n": b"Adresa prvku[%d]: %d\n",
}
FIRST_ADDRESS = re.compile(rb"Adresa prvku\[1\]: 0x([0-9a-f]+)\n")


def find_line(chunk, line):
    """Where a line of a chunk of whole lines begins, or -1."""
    if chunk.startswith(line):
        return 0
    at = chunk.find(b"\n" + line)
    return at + 1 if at >= 0 else -1


def checked_and_masked(chunks):
    """Checks arraydemo's address listings and masks their addresses, which
    differ from run to run. Every line of a listing must be of its form, and
    each address 4 bytes (an int) after the one before, from the address of
    the first element that the hexadecimal listing gives: the decimal
    listing then names the same addresses. A listing is replaced by a line
    that counts its addresses, and each part of it that breaks the rule by a
    line that says so; the output then differs from the rendition's, which
    keeps the rule. The chunks end at line ends."""
    form, first, listed = None, None, 0
    for chunk in chunks:
        out = []
        while chunk:
            found = [(at, heading) for heading in ADDRESS_LISTINGS if (at := find_line(chunk, heading)) >= 0]
            at, heading = min(found) if found else (len(chunk), b"")
            body, chunk = chunk[:at], chunk[at + len(heading):]
            if form is None:
                out.append(body)
            elif body:
                if first is None:
                    match = FIRST_ADDRESS.match(body)
                    first = int(match.group(1), 16) if match else -1
                lines = body.count(b"\n")
                expected = b"".join([form % (i + 1, first + 4 * i) for i in range(listed, listed + lines)])
                if body != expected:
                    pairs = zip(body.split(b"\n"), expected.split(b"\n"))
                    wrong = next(k for k, (line, kept) in enumerate(pairs) if line != kept)
                    out.append(b"(the listing breaks the rule at element %d)\n" % (listed + wrong + 1))
                listed += lines
            if heading:
                if form is not None:
                    out.append(b"(%d addresses)\n" % listed)
                form, listed = ADDRESS_LISTINGS[heading], 0
                out.append(heading)
        yield b"".join(out)
    if form is not None:
        yield b"(%d addresses)\n" % listed


def check_output(runner, case):
    """Exits, saying where, unless the program (and for matrixdemo the
    yardstick) writes what the rendition writes; all run at once, each with
    its digest in a process of its own."""
    programs = case.programs()
    running = [runner.start_check(program, case.path) for program in programs]
    digests = []
    for program, (child, digester) in zip(programs, running):
        digests.append(digester.communicate()[0].strip())
        status = child.wait()
        if status != 0 or digester.returncode != 0:
            sys.exit(f"bench: {program} ended with status {status} on the input {case}")
    rendition = programs[1]
    for program, found in zip(programs, digests):
        if found == digests[1]:
            continue
        ours, theirs = (runner.masked_output(which, case.path) for which in (program, rendition))
        at = next((i for i in range(0, min(len(ours), len(theirs)), 4096) if ours[i:i + 4096] != theirs[i:i + 4096]),
                  min(len(ours), len(theirs)))
        at = next((i for i in range(at, at + 4096) if ours[i:i + 1] != theirs[i:i + 1]), at)
        start = max(0, at - 60)
        sys.exit(f"bench: {case}: {program}'s output differs from the rendition's at byte {at} (address listings "
                 f"checked and masked):\n"
                 f"  {program}: {ours[start:at + 60]!r}\n  {rendition}: {theirs[start:at + 60]!r}\n"
                 f"no figure is reported")


def measure(runner, case):
    programs = case.programs()
    samples = {program: [] for program in programs}
    if case.elements <= 10_000:  # a warm-up round; larger inputs were just read by the check
        for program in programs:
            runner.timed(program, case.path)
    for i in range(case.rounds):
        for program in (programs if i % 2 == 0 else programs[::-1]):
            samples[program].append(runner.timed(program, case.path))
    for program, runs in samples.items():
        case.results[program] = {
            "cpu": statistics.median(run[0] for run in runs),
            "wall": statistics.median(run[1] for run in runs),
            "peak": max(run[2] for run in runs),
        }
    ours, theirs = case.results[programs[0]], case.results[programs[1]]
    case.cpu_ratio = ours["cpu"] / theirs["cpu"]
    case.wall_ratio = ours["wall"] / theirs["wall"]
    case.extra_peak = ours["peak"] - theirs["peak"]
    # How many times faster than the yardstick matrixdemo is.
    case.yardstick_ratio = case.results[YARDSTICK]["cpu"] / ours["cpu"] if YARDSTICK in case.results else None


# The build ------------------------------------------------------------------

FLAG_TARGETS = ("matrixdemo", "arraydemo", "os", "numbers", "streams", "stdio_matrixdemo", "stdio_arraydemo", YARDSTICK)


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


# The checker ------------------------------------------------------------------

# heapdemos-check's whole table and random sessions on the project's own
# programs: at most this many seconds of wall time, memcheck included.
CHECKER_GOAL_SECONDS = 5.0
CHECKER_SEED = "20261222"


def measure_checker(bin_dir, rounds=3):
    """The checker's wall and CPU time (its own and its sessions') on each of
    the project's programs, with memcheck where valgrind is installed and
    without, as the median of a few rounds, on every CPU this process may use:
    it runs its sessions several at once. Exits if a check fails."""
    measure = os.path.join(bin_dir, "measure")
    checker = os.path.join(bin_dir, "heapdemos-check")
    rows = []
    for program in ("matrixdemo", "arraydemo"):
        for heap in ((), ("--no-valgrind",)):
            samples = []
            for _ in range(rounds):
                done = subprocess.run([measure, checker, "--seed", CHECKER_SEED, *heap, program,
                                       os.path.join(bin_dir, program)],
                                      stdin=subprocess.DEVNULL, capture_output=True, text=True)
                if done.returncode != 0:
                    sys.exit(f"bench: heapdemos-check failed the project's {program}:\n{done.stdout}")
                wall, _, user, system = done.stderr.splitlines()[-1].split()
                samples.append((float(wall), float(user) + float(system)))
            heap_checked = not heap and "the heap is checked" in done.stdout
            rows.append((program, heap_checked, done.stdout.splitlines()[-1],
                         statistics.median(wall for wall, _ in samples), statistics.median(cpu for _, cpu in samples)))
    return rows


def report_checker(rows):
    """Prints the checker's rows and its goal; returns the goal's failures."""
    print()
    print("heapdemos-check, the table and 10 random sessions, on as many CPUs as it finds (at most 8), "
          f"median of 3 runs, seed {CHECKER_SEED}:")
    print()
    print("| program | heap | summary | wall | CPU, sessions included |")
    print("|---|---|---|---|---|")
    for program, heap_checked, summary, wall, cpu in rows:
        print(f"| {program} | {'memcheck' if heap_checked else 'not checked'} | {summary} | {wall:.2f} s | {cpu:.2f} s |")
    failures = []
    for program, heap_checked, _, wall, _ in rows:
        if heap_checked:
            name = f"heapdemos-check on {program}, memcheck included, at most {CHECKER_GOAL_SECONDS:.0f} s of wall time"
            held = wall <= CHECKER_GOAL_SECONDS
            print(f"  {'holds' if held else 'missed'}: {name}: {wall:.2f} s")
            if not held:
                failures.append(f"{name}: {wall:.2f} s")
    return failures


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
    print(f"medians of runs interleaved in rounds, the order reversed every other round: {arguments.small_runs} "
          f"rounds of one element, {arguments.medium_runs} of 10,000, {arguments.mid_runs} of 90,000, "
          f"{arguments.runs} of 1,000,000, {arguments.large_runs} of 4,000,000; input from a file, output to "
          f"/dev/null; CPU time is user + system; the yardstick (matrixdemo only) reads the whole input at once, "
          f"parses with fast_float::from_chars and writes with std::to_chars into one buffer")
    print()
    print("inputs:")
    for kind in KINDS:
        print(f"  {kind.program} {kind.name}: {kind.description}")
    print()
    print("| program | input | size | file | CPU time | stdio | yardstick | ours / stdio | goal | "
          "yardstick / ours | wall ours / stdio | peak RSS | stdio peak RSS |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for case in cases:
        ours, theirs = case.results[case.program], case.results["stdio_" + case.program]
        yardstick = case.results.get(YARDSTICK)
        print(f"| {case.program} | {case.kind.name} | {case.shape} | {os.path.getsize(case.path) / 1e6:.2f} MB | "
              f"{duration(ours['cpu'])} | {duration(theirs['cpu'])} | "
              f"{duration(yardstick['cpu']) if yardstick else '-'} | {case.cpu_ratio:.3f} | "
              f"{f'{case.goal:.2f}' if case.goal is not None else '-'} | "
              f"{f'{case.yardstick_ratio:.2f}' if yardstick else '-'} | {case.wall_ratio:.3f} | "
              f"{mib(ours['peak'])} | {mib(theirs['peak'])} |")

    print()
    print("goals (CPU time of stdio's, peak memory against stdio's):")
    failures = []
    for case in cases:
        if case.goal is None:
            continue
        name = f"{case} at most {case.goal:.2f} of stdio's CPU time"
        held = case.cpu_ratio <= case.goal
        print(f"  {'holds' if held else 'missed'}: {name}: {case.cpu_ratio:.3f}")
        if not held:
            failures.append(f"{name}: {case.cpu_ratio:.3f}")
    kind, elements, times = YARDSTICK_GOAL
    for case in cases:
        if case.program == "matrixdemo" and case.kind.name == kind and case.elements == elements:
            name = f"{case} at least {times:.1f} times faster than the yardstick"
            held = case.yardstick_ratio >= times
            print(f"  {'holds' if held else 'missed'}: {name}: {case.yardstick_ratio:.2f}")
            if not held:
                failures.append(f"{name}: {case.yardstick_ratio:.2f}")
    worst = max(cases, key=lambda c: c.extra_peak)
    over = [c for c in cases if c.extra_peak > MEMORY_ALLOWANCE_KIB]
    print(f"  {'holds' if not over else 'missed'}: peak memory within 1 MiB of stdio's at every size: "
          f"at most {worst.extra_peak / 1024:+.2f} MiB ({worst})")
    for case in over:
        failures.append(f"{case}: peak memory within 1 MiB of stdio's: {case.extra_peak / 1024:+.2f} MiB")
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
    parser.add_argument("--runs", type=int, default=3, help="rounds of runs at 1,000,000 elements")
    parser.add_argument("--large-runs", type=int, default=1, help="rounds of runs at 4,000,000 elements")
    parser.add_argument("--medium-runs", type=int, default=31, help="rounds of runs at 10,000 elements")
    parser.add_argument("--mid-runs", type=int, default=11, help="rounds of runs at 90,000 elements (300 x 300)")
    parser.add_argument("--small-runs", type=int, default=201, help="rounds of runs of one element")
    parser.add_argument("--build-dir", help="the build folder, whose command lines name the flags "
                                            "(default: BIN_DIR's parent, where it holds a CMakeCache.txt)")
    parser.add_argument("--build-type", default="unstated", help="CMAKE_BUILD_TYPE of the build measured")
    parser.add_argument("--compiler", default="unstated", help="the compiler and its version")
    parser.add_argument("--lto", default="unstated", help="whether link-time optimisation is on")
    parser.add_argument("--fail-on-missed-goal", action="store_true", help="exit with 1 when a goal is missed")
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
        progress("measuring heapdemos-check, which runs its sessions several at once")
        checker_rows = measure_checker(arguments.bin_dir)
        # This process waits on that CPU too, while each run has it alone; the
        # runs inherit it.
        os.sched_setaffinity(0, {cpu})
        for case in cases:
            progress(f"measuring {case}")
            measure(runner, case)
        progress("done")
        failures = report(arguments, cpu, how_chosen, cases, build_flags(arguments.build_dir))
        failures += report_checker(checker_rows)
    print(f"goals missed: {len(failures)}")
    for failure in failures:
        print(f"  {failure}")
    return 1 if failures and arguments.fail_on_missed_goal else 0


if __name__ == "__main__":
    sys.exit(main())
