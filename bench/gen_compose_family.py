#!/usr/bin/env python3
"""Writes N component STGs (.g) of one family and a list file naming them,
for timing dorunt over growing numbers of components.

    bench/gen_compose_family.py FAMILY N DIR

Families:
  chain   four-phase buffers r_k -> r_{k+1}, each sharing one signal with
          the next
  ring    the chain closed into a ring, each buffer with an internal signal
          y, a dummy d and places p, q of the same names in every component
          (so that names clash and are renamed)
  fork    one controller drives the output `go` read by every other
          component (a signal with N participants); each component answers
          on its own output a_k, which the controller collects
Writes DIR/c<k>.g and DIR/list.
"""
import os
import sys


def chain(k, n):
    a, b = f"r{k}", f"r{k + 1}"
    return (f".inputs {a}\n.outputs {b}\n.graph\n{a}+ {b}+\n{b}+ {a}-\n{a}- {b}-\n{b}- {a}+\n"
            f".marking {{ <{b}-,{a}+> }}\n.end\n")


def ring(k, n):
    a, b = f"r{k}", f"r{(k + 1) % n}"
    marking = "p" if k == 0 else "<y-,d>"
    return (f".inputs {a}\n.outputs {b}\n.internal y\n.dummy d\n.graph\n"
            f"p {a}+\n{a}+ y+\ny+ q\nq {b}+\n{b}+ {a}-\n{a}- y-\ny- d\nd {b}-\n{b}- p\n"
            f".marking {{ {marking} }}\n.end\n")


def fork(k, n):
    if k == 0:
        acks = [f"a{j}" for j in range(1, n)]
        lines = ["go+ " + " ".join(f"w{j}" for j in range(1, n))]
        lines += [f"w{j} a{j}+" for j in range(1, n)]
        lines += [f"a{j}+ go-" for j in range(1, n)]
        lines += ["go- " + " ".join(f"v{j}" for j in range(1, n))]
        lines += [f"v{j} a{j}-" for j in range(1, n)]
        lines += [f"a{j}- go+" for j in range(1, n)]
        marking = " ".join(f"<a{j}-,go+>" for j in range(1, n))
        return (f".inputs {' '.join(acks)}\n.outputs go\n.graph\n" + "\n".join(lines) +
                f"\n.marking {{ {marking} }}\n.end\n")
    a = f"a{k}"
    return (f".inputs go\n.outputs {a}\n.graph\ngo+ {a}+\n{a}+ go-\ngo- {a}-\n{a}- go+\n"
            f".marking {{ <{a}-,go+> }}\n.end\n")


FAMILIES = {"chain": chain, "ring": ring, "fork": fork}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in FAMILIES:
        sys.exit(__doc__)
    family, n, folder = FAMILIES[sys.argv[1]], int(sys.argv[2]), sys.argv[3]
    os.makedirs(folder, exist_ok=True)
    names = []
    for k in range(n):
        name = os.path.join(folder, f"c{k}.g")
        with open(name, "w") as f:
            f.write(family(k, n))
        names.append(name)
    with open(os.path.join(folder, "list"), "w") as f:
        f.write("\n".join(names) + "\n")


if __name__ == "__main__":
    main()
