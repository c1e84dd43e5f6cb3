#!/bin/bash
# -T with a GENLIB file against -T with the built-in library on resolved
# fetch chains (rfcN: fetch_chain N composed with dorunt, resolved with
# kelvix -R -f -r, its kelvix.g unfolded again), for one or more kelvix
# builds. The runs alternate (per round: each build, built-in then the
# file), and each input, library and build gets the median of its CPU times
# (user+sys) over the rounds. Prints the medians, the ratio file/built-in
# per build, and whether the two libraries' netlists are the same across
# the builds.
#
#   bench/library_ratio.sh [-b BUILD]... [-F SIZES] [-l LIB] [-r ROUNDS]
#
#   -b BUILD   build directory with src/driver/kelvix (repeatable; default
#              build); the first one's dorunt, unfolder and kelvix make
#              the inputs
#   -F SIZES   fetch_chain sizes, comma-separated (default 2,4,8)
#   -l LIB     the GENLIB file (default ../shared/genlib/asynch.genlib
#              beside the checkout); FILE+buf adds the cell
#              `GATE "buf" 1 O=a; PIN * NONINV 1 999 1 0 1 0`
#   -r ROUNDS  rounds (default 3)
#
# Work files go to a fresh temporary directory.
set -u
ok() {
    "$@"
    [ $? -le 1 ]
}
here=$(cd "$(dirname "$0")" && pwd)
builds=()
fetches=2,4,8
lib=$here/../../shared/genlib/asynch.genlib
rounds=3
while getopts "b:F:l:r:" opt; do
    case $opt in
    b) builds+=("$OPTARG") ;;
    F) fetches=$OPTARG ;;
    l) lib=$OPTARG ;;
    r) rounds=$OPTARG ;;
    *) sed -n '2,21p' "$0"; exit 2 ;;
    esac
done
[ ${#builds[@]} -gt 0 ] || builds=(build)
build=${builds[0]}
. "$here/bench_tools.sh"
. "$here/genlib_copy.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy=$(genlib_copy "$lib" "$work") || exit 2
kelvixes=()
for b in "${builds[@]}"; do
    k=$(cd "$b" && pwd)/src/driver/kelvix
    [ -x "$k" ] || { echo "missing $k" >&2; exit 2; }
    kelvixes+=("$k")
done

inputs=()
for n in ${fetches//,/ }; do
    d=$work/fetch$n
    mkdir -p "$d"
    if (cd "$d" && python3 "$here/gen_families.py" fetch_chain "$n" parts > /dev/null &&
        ok "$dorunt" @parts/list > chain.g 2> /dev/null &&
        ok "$unfold" chain.g chain.mci > /dev/null 2>&1 &&
        ok "$kelvix" -R -f -r chain.mci > /dev/null 2>&1 &&
        ok "$unfold" kelvix.g "../rfc$n.mci" > /dev/null 2>&1); then
        inputs+=("rfc$n")
    else
        echo "cannot resolve fetch_chain $n" >&2
    fi
done

# median of the numbers on standard input
median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for round in $(seq "$rounds"); do
    for input in "${inputs[@]}"; do
        for b in "${!kelvixes[@]}"; do
            for l in builtin file; do
                args=()
                [ $l = file ] && args=(-d "$copy")
                run=$work/run.$input.$b.$l
                rm -rf "$run" && mkdir -p "$run"
                (cd "$run" && /usr/bin/time -f "%U %S" -o time "${kelvixes[$b]}" -T "${args[@]}" \
                    "$work/$input.mci" out.v > /dev/null 2>&1 < /dev/null)
                awk '{ print $1 + $2 }' "$run/time" | tail -1 >> "$work/times.$input.$b.$l"
                cp "$run/out.v" "$work/netlist.$input.$b.$l" 2> /dev/null
            done
        done
    done
done

printf '%-6s %-40s %9s %9s %6s\n' input build builtin_s file_s ratio
for input in "${inputs[@]}"; do
    for b in "${!kelvixes[@]}"; do
        t0=$(median < "$work/times.$input.$b.builtin")
        t1=$(median < "$work/times.$input.$b.file")
        printf '%-6s %-40s %9s %9s %6s\n' "$input" "${builds[$b]}" "$t0" "$t1" \
            "$(awk -v a="$t1" -v b="$t0" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
    done
    for l in builtin file; do
        for b in "${!kelvixes[@]}"; do
            cmp -s "$work/netlist.$input.0.$l" "$work/netlist.$input.$b.$l" ||
                echo "$input: the $l netlist of ${builds[$b]} differs from ${builds[0]}'s"
        done
    done
done
