#!/usr/bin/env python3
"""Writes the STG prefix of a .mci file (as tests/tools/unfold makes it) as a
PNML-based "branching_process:STG" file, so that large PNML inputs can be
made from the generated families:

    mci_to_pnml.py PREFIX.mci > PREFIX.pnml

The unfolded net is rebuilt the way kelvix's .mci reader rebuilds it: arcs
from the first event of each transition, one token per initial condition,
signals from the transition names (their kind from the name's prefix) with
the initial value "?" for the STG check to settle.
"""
import struct
import sys
from xml.sax.saxutils import escape, quoteattr

KINDS = {"i.": "input", "O.": "output", "I.": "internal", "d.": "dummy"}


def read_mci(data):
    pos = 0

    def num():
        nonlocal pos
        (v,) = struct.unpack_from("<i", data, pos)
        pos += 4
        return v

    def name():
        nonlocal pos
        end = data.index(b"\0", pos)
        text = data[pos:end].decode("latin-1")
        pos = end + 1
        return text

    n_cond, n_ev = num(), num()
    ev_trans = [num() - 1 for _ in range(n_ev)]
    conds = []
    for _ in range(n_cond):
        place = num() - 1
        producer = num() - 1
        consumers = []
        while True:
            k = num()
            if k == 0:
                break
            consumers.append(k - 1)
        conds.append((place, producer, consumers))
    cutoffs = {}
    while True:
        e = num()
        if e == 0:
            break
        cutoffs[e - 1] = num()
    while num() != 0:
        while num() != 0:
            pass
    n_places, n_trans = num(), num()
    num()
    places = [name() for _ in range(n_places)]
    name()
    transitions = [name() for _ in range(n_trans)]
    return ev_trans, conds, cutoffs, places, transitions


def split_edge(label):
    kind = KINDS.get(label[:2], "internal")
    edge = label[2:] if label[:2] in KINDS else label
    base = edge.split("/")[0]
    if kind == "dummy":
        return kind, base, "~"
    if base and base[-1] in "+-~":
        return kind, base[:-1], base[-1]
    return kind, base, "~"


def main():
    ev_trans, conds, cutoffs, places, transitions = read_mci(open(sys.argv[1], "rb").read())
    presets = [[] for _ in ev_trans]
    postsets = [[] for _ in ev_trans]
    tokens = [0] * len(places)
    for c, (place, producer, consumers) in enumerate(conds):
        if producer < 0:
            tokens[place] += 1
        else:
            postsets[producer].append(c)
        for e in consumers:
            presets[e].append(c)
    signals = {}
    edges = []
    for label in transitions:
        kind, signal, sign = split_edge(label)
        signals.setdefault(signal, kind)
        edges.append((signal, sign))
    out = sys.stdout
    w = out.write
    w('<?xml version="1.0" encoding="UTF-8"?>\n<pnml>\n  <net id="prefix" type="branching_process:STG">\n')
    w('    <original_net>\n      <net id="stg" type="STG">\n        <page>\n')
    sig_ids = {}
    for i, (signal, kind) in enumerate(signals.items()):
        sig_ids[signal] = "s%d" % i
        w('          <signal id="s%d" type="%s" initialValue="?"><name><text>%s</text></name></signal>\n'
          % (i, kind, escape(signal)))
    for i, p in enumerate(places):
        marking = "<initialMarking><text>%d</text></initialMarking>" % tokens[i] if tokens[i] else ""
        w('          <place id="p%d"><name><text>%s</text></name>%s</place>\n' % (i, escape(p), marking))
    for i, t in enumerate(transitions):
        signal, sign = edges[i]
        w('          <transition id="t%d"><name><text>%s</text></name><signal ref="%s" sign=%s/></transition>\n'
          % (i, escape(t[2:] if t[:2] in KINDS else t), sig_ids[signal], quoteattr(sign)))
    done = set()
    for e, t in enumerate(ev_trans):
        if t in done:
            continue
        done.add(t)
        for c in presets[e]:
            w('          <arc source="p%d" target="t%d"/>\n' % (conds[c][0], t))
        for c in postsets[e]:
            w('          <arc source="t%d" target="p%d"/>\n' % (t, conds[c][0]))
    w('        </page>\n      </net>\n    </original_net>\n    <page>\n')
    for c, (place, _, _) in enumerate(conds):
        w('      <place id="c%d"><originalNode ref="p%d"/></place>\n' % (c, place))
    for e, t in enumerate(ev_trans):
        mark = ""
        if e in cutoffs:
            k = cutoffs[e]
            if k < 0:
                mark = "<cut-off/>"
            elif k == 0:
                mark = "<cut-off><correspondent/></cut-off>"
            else:
                mark = "<cut-off><correspondent><ref>e%d</ref></correspondent></cut-off>" % (k - 1)
        w('      <transition id="e%d"><originalNode ref="t%d"/>%s</transition>\n' % (e, t, mark))
    for c, (_, producer, consumers) in enumerate(conds):
        if producer >= 0:
            w('      <arc source="e%d" target="c%d"/>\n' % (producer, c))
        for e in consumers:
            w('      <arc source="c%d" target="e%d"/>\n' % (c, e))
    w("    </page>\n  </net>\n</pnml>\n")


if __name__ == "__main__":
    main()
