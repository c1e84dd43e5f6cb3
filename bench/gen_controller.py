#!/usr/bin/env python3
"""Writes the components of a composed handshake controller (a GCD-like
loop over variables x, y and t) as renamed copies of the component STGs of
tests/data/synth, and a list file naming them, for dorunt:

    bench/gen_controller.py [-c COUNT] DIR

Each channel c is the handshake c_rq/c_ac (a dual-rail guard c_rq/c_t/c_f):
one component's active port and another's passive port carry the same
channel, so the composition drives every passive activation by an active
one. Channels with one end only (go, inx, iny, res, the guard and the case
element's sel) are left to the environment as inputs and outputs.

    go -> seq S0 (load: concur C0 (fetch inx -> x, fetch iny -> y); then S1)
    S1 -> seq (while W (guard) over case K (sel); then fetch x -> res)
    K.0 -> seq: t := f(x, y); x := t      K.1 -> seq: t := g(y, x); y := t
    x, y, t: variables, their writers and readers merged by call multiplexers

-c COUNT keeps the first COUNT components of the list below (the control
first, then the data path), leaving the channels of the ones dropped to the
environment, so smaller sizes compose the same way. Writes DIR/NAME.g for
each component and DIR/list; prints the number of components written.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SYNTH = os.path.join(HERE, "..", "tests", "data", "synth")

# The ports of an activation fanned out to two output handshakes.
TWO_WAY = {"act": {"rq": "activate_rq", "ac": "activate_ac"},
           "out0": {"rq": "activateOut0_rq", "ac": "out0_ac"},
           "out1": {"rq": "activateOut1_rq", "ac": "out1_ac"}}

# Per component kind: its fixture and, per port, the fixture's signal for
# each suffix of the channel's handshake.
PORTS = {
    "fetch": ("fetch.g", {"act": {"rq": "activate_rq", "ac": "activate_ac"},
                          "inp": {"rq": "inp_rq", "ac": "inp_ac"},
                          "out": {"rq": "out_rq", "ac": "out_ac"}}),
    "while": ("while_loop.g", {"act": {"rq": "activate_rq", "ac": "activate_ac"},
                               "guard": {"rq": "guard_rq", "t": "guard_t", "f": "guard_f"},
                               "out": {"rq": "activateOut_rq", "ac": "activateOut_ac"}}),
    "case": ("case_element.g", {"act": {"rq": "activate_rq", "ac": "activate_ac"},
                                "sel": {"": "sel"},
                                "out0": {"rq": "activateOut0_rq", "ac": "out0_ac"},
                                "out1": {"rq": "activateOut1_rq", "ac": "out1_ac"}}),
    "concur": ("concur.g", TWO_WAY),
    "seq": ("sequence.g", TWO_WAY),
    "var": ("variable.g", {"write": {"rq": "write_rq", "ac": "write_ac"},
                           "read": {"rq": "read_rq", "ac": "read_ac"}}),
    "mux": ("call_mux.g", {"inp0": {"rq": "inp0_rq", "ac": "inp0_ac"},
                           "inp1": {"rq": "inp1_rq", "ac": "inp1_ac"},
                           "out": {"rq": "out_rq", "ac": "out_ac"}}),
    "bin": ("binary_func.g", {"out": {"rq": "out_rq", "ac": "out_ac"},
                              "a": {"rq": "inpA_rq", "ac": "inpA_ac"},
                              "b": {"rq": "inpB_rq", "ac": "inpB_ac"}}),
}

# name, kind, port -> channel. Control first, then the data path.
COMPONENTS = [
    ("s0", "seq", {"act": "go", "out0": "load", "out1": "run"}),
    ("c0", "concur", {"act": "load", "out0": "ldx", "out1": "ldy"}),
    ("fx", "fetch", {"act": "ldx", "inp": "inx", "out": "wx0"}),
    ("fy", "fetch", {"act": "ldy", "inp": "iny", "out": "wy0"}),
    ("s1", "seq", {"act": "run", "out0": "loop", "out1": "emit"}),
    ("w", "while", {"act": "loop", "guard": "ne", "out": "body"}),
    ("k", "case", {"act": "body", "sel": "lt", "out0": "bx", "out1": "by"}),
    ("s2", "seq", {"act": "bx", "out0": "tx", "out1": "cx"}),
    ("s3", "seq", {"act": "by", "out0": "ty", "out1": "cy"}),
    ("fo", "fetch", {"act": "emit", "inp": "rx2", "out": "res"}),
    ("ft1", "fetch", {"act": "tx", "inp": "f1", "out": "wt0"}),
    ("fx2", "fetch", {"act": "cx", "inp": "rt0", "out": "wx1"}),
    ("ft2", "fetch", {"act": "ty", "inp": "f2", "out": "wt1"}),
    ("fy2", "fetch", {"act": "cy", "inp": "rt1", "out": "wy1"}),
    ("b1", "bin", {"out": "f1", "a": "rx0", "b": "ry0"}),
    ("b2", "bin", {"out": "f2", "a": "ry1", "b": "rx1"}),
    ("mwx", "mux", {"inp0": "wx0", "inp1": "wx1", "out": "wx"}),
    ("mwy", "mux", {"inp0": "wy0", "inp1": "wy1", "out": "wy"}),
    ("mwt", "mux", {"inp0": "wt0", "inp1": "wt1", "out": "wt"}),
    ("mrt", "mux", {"inp0": "rt0", "inp1": "rt1", "out": "rt"}),
    ("mry", "mux", {"inp0": "ry0", "inp1": "ry1", "out": "ry"}),
    ("mrx", "mux", {"inp0": "rx0", "inp1": "rx1", "out": "rx01"}),
    ("mrx2", "mux", {"inp0": "rx01", "inp1": "rx2", "out": "rx"}),
    ("vx", "var", {"write": "wx", "read": "rx"}),
    ("vy", "var", {"write": "wy", "read": "ry"}),
    ("vt", "var", {"write": "wt", "read": "rt"}),
]

NAME = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def component(kind, ports):
    fixture, signals = PORTS[kind]
    renaming = {}
    for port, channel in ports.items():
        for suffix, signal in signals[port].items():
            renaming[signal] = f"{channel}_{suffix}" if suffix else channel
    lines = []
    for line in open(os.path.join(SYNTH, fixture)):
        if line.startswith("#"):
            continue
        lines.append(NAME.sub(lambda m: renaming.get(m.group(0), m.group(0)), line))
    return "".join(lines)


def main():
    args = sys.argv[1:]
    count = len(COMPONENTS)
    if len(args) == 3 and args[0] == "-c":
        count, args = int(args[1]), args[2:]
    if len(args) != 1 or not 1 <= count <= len(COMPONENTS):
        sys.exit(__doc__)
    folder = args[0]
    os.makedirs(folder, exist_ok=True)
    names = []
    for name, kind, ports in COMPONENTS[:count]:
        path = os.path.join(folder, f"{name}.g")
        with open(path, "w") as out:
            out.write(f".model {name}\n" + component(kind, ports))
        names.append(path)
    with open(os.path.join(folder, "list"), "w") as out:
        out.write("\n".join(names) + "\n")
    print(count)


if __name__ == "__main__":
    main()
