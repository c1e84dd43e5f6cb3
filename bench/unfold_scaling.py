#!/usr/bin/env python3
"""Unfolding as a user runs it: tests/tools/unfold over the scalable families
and a composed controller (a dorunt -d chain of four-phase buffers, the
shared signals turned into dummies), one process per run.

  unfold_scaling.py UNFOLD DORUNT [--threads 1,2,4,8] [--family NAME ...] [--limit S]
                   [--sizes N,N,...] [--phases]

Prints per run: events, elapsed and CPU seconds, events per second, peak
memory; then per family the growth exponents of CPU time and peak memory
against events between its smallest and largest member (1 thread).

--phases adds, from the tool's --times report, the CPU of the parallel
phases, their span (per phase run, the CPU of the busiest thread), the CPU
outside them, and the speed-up over the first thread count that the run
would reach on an otherwise idle machine: first run's CPU / (serial CPU +
span). These hold on a loaded machine, where elapsed times do not.
"""
import argparse
import math
import os
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_families  # noqa: E402

SIZES = {
    'par_handshakes': [250, 1000, 5000],
    'phil': [333, 1333, 6666],
    'muller': [45, 95, 200],
    'controller': [45, 95, 200],
}


def buffer_chain(dorunt, k, work):
    names = []
    for i in range(k):
        a, b = f'r{i}', f'r{i + 1}'
        name = os.path.join(work, f'b{i}.g')
        with open(name, 'w') as f:
            f.write(f'.inputs {a}\n.outputs {b}\n.graph\n{a}+ {b}+\n{b}+ {a}-\n{a}- {b}-\n{b}- {a}+\n'
                    f'.marking {{ <{b}-,{a}+> }}\n.end\n')
        names.append(name)
    listing = os.path.join(work, 'list.txt')
    with open(listing, 'w') as f:
        f.write('\n'.join(names) + '\n')
    return subprocess.run([dorunt, '-d', '-r', '@' + listing], check=True, capture_output=True,
                          text=True).stdout


def member(family, n, dorunt, work):
    if family == 'controller':
        return buffer_chain(dorunt, n, work)
    return getattr(gen_families, family)(n)


def parallel_phases(report):
    """(CPU, span) of all parallel phases in a --times report."""
    for line in report.splitlines():
        if line.startswith('phase all parallel'):
            words = line.split()
            return float(words[words.index('cpu') + 1]), float(words[words.index('span') + 1])
    return 0.0, 0.0


def run(unfold, stg, out, threads, limit, phases=False):
    start = time.monotonic()
    report = tempfile.TemporaryFile()
    command = [unfold, '--legacy-ok'] + (['--times'] if phases else []) + [stg, out, str(threads)]
    pid = subprocess.Popen(command, stderr=report if phases else subprocess.DEVNULL).pid
    while True:
        done, status, usage = os.wait4(pid, os.WNOHANG)
        if done:
            break
        if time.monotonic() - start > limit:
            os.kill(pid, 9)
            os.wait4(pid, 0)
            return None
        time.sleep(0.02)
    elapsed = time.monotonic() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f'{unfold} failed on {stg}')
    with open(out, 'rb') as f:
        _, events = struct.unpack('<ii', f.read(8))
    report.seek(0)
    work, span = parallel_phases(report.read().decode(errors='replace'))
    return events, elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, work, span


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('unfold')
    ap.add_argument('dorunt')
    ap.add_argument('--threads', default='1,2,4,8')
    ap.add_argument('--family', action='append')
    ap.add_argument('--limit', type=float, default=300, help='seconds before a run is stopped')
    ap.add_argument('--sizes', help='member sizes instead of the defaults (with one --family)')
    ap.add_argument('--phases', action='store_true', help='parallel work, span and speed-up estimate')
    args = ap.parse_args()
    threads = [int(t) for t in args.threads.split(',')]
    families = args.family or list(SIZES)
    with tempfile.TemporaryDirectory() as work:
        print(f'{"input":<22} {"thr":>3} {"events":>7} {"elapsed s":>9} {"cpu s":>7} '
              f'{"events/s":>9} {"peak MB":>8}' +
              (f' {"par cpu":>7} {"span":>7} {"serial":>7} {"est x":>6}' if args.phases else ''))
        for family in families:
            one = []
            sizes = [int(n) for n in args.sizes.split(',')] if args.sizes else SIZES[family]
            for n in sizes:
                first_cpu = None
                stg = os.path.join(work, f'{family}_{n}.g')
                with open(stg, 'w') as f:
                    f.write(member(family, n, args.dorunt, work))
                for t in threads:
                    r = run(args.unfold, stg, os.path.join(work, 'out.mci'), t, args.limit, args.phases)
                    if r is None:
                        print(f'{family + " " + str(n):<22} {t:>3} stopped after {args.limit:.0f} s',
                              flush=True)
                        continue
                    events, elapsed, cpu, peak, par, span = r
                    extra = ''
                    if args.phases:
                        first_cpu = first_cpu or cpu
                        serial = max(cpu - par, 0.0)
                        extra = (f' {par:>7.2f} {span:>7.2f} {serial:>7.2f} '
                                 f'{first_cpu / max(serial + span, 1e-3):>6.2f}')
                    print(f'{family + " " + str(n):<22} {t:>3} {events:>7} {elapsed:>9.2f} {cpu:>7.2f} '
                          f'{events / elapsed:>9.0f} {peak / 1024:>8.1f}' + extra, flush=True)
                    if t == threads[0]:
                        one.append((events, cpu, peak))
            if len(one) > 1 and one[0][0] < one[-1][0]:
                span = math.log(one[-1][0] / one[0][0])
                print(f'  {family}: {one[0][0]} -> {one[-1][0]} events, cpu ~ |E|^'
                      f'{math.log(max(one[-1][1], 1e-3) / max(one[0][1], 1e-3)) / span:.2f}, '
                      f'peak memory ~ |E|^{math.log(one[-1][2] / one[0][2]) / span:.2f}')


if __name__ == '__main__':
    main()
