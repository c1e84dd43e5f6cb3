#!/usr/bin/env python3
"""Times the gate set-up of -T per GENLIB library: cells, widest cell, wall
time and peak memory of `kelvix -T -d LIB` on an STG with inputs only, whose
run ends right after the set-up (with "failed to decompose").

    gate_setup.py [-b BUILD] [-r RUNS] [--old KELVIX] [LIB.genlib ...]

Without libraries it takes the built-in one and every library of
tests/data/genlib, a buffer line added where a library has none (the set-up
needs one). With --old the two binaries run alternately (A B A B) and both
medians are printed.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
STG = os.path.join(ROOT, "tests", "data", "synth", "inputs_only.pnml")
BUFFER = "\nGATE added_buffer 1 O=a;\nPIN * NONINV 1 999 1 .2 1 .2\n"


def cells(text):
    """(number of cells, most inputs of one cell) of a GENLIB text."""
    count, widest = 0, 0
    statements = re.split(r"^\s*(?=GATE\b|LATCH\b)", text, flags=re.M)
    for statement in statements:
        m = re.match(r"(GATE|LATCH)\s+(\"[^\"]*\"|\S+)\s+\S+\s+([^;]*);", statement)
        if not m:
            continue
        count += 1
        function = m.group(3).split("=", 1)[1]
        names = set(re.findall(r"[A-Za-z_][A-Za-z_0-9]*", function)) - {"CONST0", "CONST1"}
        seq = re.search(r"^\s*SEQ\s+\S+\s+(\S+)", statement, flags=re.M)
        if seq and seq.group(1) in names:
            names.discard(seq.group(1))  # the fed-back output
        widest = max(widest, len(names))
    return count, widest


def has_buffer(text):
    pattern = r"^\s*(GATE|LATCH)\s+\S+\s+\S+\s+\w+\s*=\s*(\w+)\s*;"
    return any(m.group(2) not in ("CONST0", "CONST1") for m in re.finditer(pattern, text, flags=re.M))


def run_once(kelvix, library, workdir):
    args = [kelvix, "-T"] + (["-d", library] if library else []) + [STG]
    start = time.monotonic()
    child = subprocess.Popen(args, cwd=workdir, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    return time.monotonic() - start, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-b", "--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("-r", "--runs", type=int, default=3)
    parser.add_argument("--old", help="a second kelvix to time side by side")
    parser.add_argument("libraries", nargs="*")
    options = parser.parse_args()
    kelvix = os.path.join(options.build, "src", "driver", "kelvix")
    binaries = [("new", kelvix)] + ([("old", options.old)] if options.old else [])

    workdir = tempfile.mkdtemp(prefix="kx_gate_setup_")
    # tests/data/sis/builtin.genlib holds the built-in library's text.
    with open(os.path.join(ROOT, "tests", "data", "sis", "builtin.genlib")) as f:
        libraries = [("built-in", None) + cells(f.read())]
    names = options.libraries or sorted(
        os.path.join(ROOT, "tests", "data", "genlib", n)
        for n in os.listdir(os.path.join(ROOT, "tests", "data", "genlib"))
        if n.endswith(".genlib"))
    for name in names:
        with open(name) as f:
            text = f.read()
        label = os.path.basename(name)
        if not has_buffer(text):
            text += BUFFER
            label += "+buffer"
        path = os.path.join(workdir, os.path.basename(name))
        with open(path, "w") as f:
            f.write(text)
        count, widest = cells(text)
        libraries.append((label, path, count, widest))

    header = f"{'library':24} {'cells':>5} {'widest':>6}"
    for tag, _ in binaries:
        header += f" {tag + ' s':>9} {tag + ' MB':>9}"
    print(header)
    for label, path, count, widest in libraries:
        samples = {tag: [] for tag, _ in binaries}
        for _ in range(options.runs):
            for tag, binary in binaries:
                samples[tag].append(run_once(binary, path, workdir))
        line = f"{label:24} {count:5} {widest:6}"
        for tag, _ in binaries:
            seconds = statistics.median(s for s, _ in samples[tag])
            megabytes = statistics.median(m for _, m in samples[tag]) / 1024.0
            line += f" {seconds:9.2f} {megabytes:9.1f}"
        print(line, flush=True)


if __name__ == "__main__":
    sys.exit(main())
