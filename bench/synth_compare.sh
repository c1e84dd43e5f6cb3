#!/bin/bash
# Runs two kelvix builds on the same inputs in the synthesis modes and
# compares everything they produce: standard output (without the time line),
# standard error, exit status and the files written (kelvix.g, kelvix.mci,
# the Verilog of -o). Inputs: every .pnml and .mci file under tests/data,
# the .g files there unfolded, muller pipelines and resolved fetch chains.
# Prints one line per run with both times; exit status 1 when any differs.
#
#   bench/synth_compare.sh OLD_BUILD NEW_BUILD [-q] [-L LIBS] [MULLER_SIZES] [FETCH_SIZES]
#
# OLD_BUILD and NEW_BUILD are build directories (src/driver/kelvix,
# src/holvar/holvar or tests/tools/unfold, src/compose/dorunt). -q: the fixtures only. -L: only
# `-T -d LIB` with its Verilog, once per library of the comma-separated
# list ("builtin": no -d; FILE+buf: the file with the cell
# `GATE "buf" 1 O=a; PIN * NONINV 1 999 1 0 1 0` added). Sizes default to
# "3 5 10 20 40" and "1 2". Runs are cut at $SYNTH_COMPARE_LIMIT seconds
# (default 120); a run that only the old build does not finish in time is
# reported as such, not as a difference. $SYNTH_COMPARE_DESCENT (old, new
# or both) runs that side with the bit-by-bit descent instead of the
# core-guided search (-T's minimum-cost search, and the old build's -R that
# makes the resolved chains; see bench_switches.sh); otherwise both run the
# core-guided search. Work files go to a fresh temporary directory.
set -u
# A tool that only warns (the .mci writer always does) exits with 1.
ok() {
    "$@"
    [ $? -le 1 ]
}
[ $# -ge 2 ] || { sed -n '2,24p' "$0"; exit 2; }
old=$(cd "$1" && pwd) new=$(cd "$2" && pwd)
shift 2
unfold=$old/src/holvar/holvar
[ -x "$unfold" ] || unfold=$old/tests/tools/unfold
. "$(dirname "$0")/bench_switches.sh"
descent_old=$(descent_of SYNTH_COMPARE_DESCENT old) || exit 2
descent_new=$(descent_of SYNTH_COMPARE_DESCENT new) || exit 2
quick=0
if [ "${1:-}" = -q ]; then quick=1; shift; fi
libraries=
if [ "${1:-}" = -L ]; then libraries=$2; shift 2; fi
mullers=${1:-"3 5 10 20 40"}
fetches=${2:-"1 2"}
limit=${SYNTH_COMPARE_LIMIT:-120}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/genlib_copy.sh"
data=$here/../tests/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differ=0
inputs=()

# The libraries of -L as -T arguments, one line each.
mkdir -p "$work/lib"
: > "$work/libraries"
for lib in ${libraries//,/ }; do
    if [ "$lib" = builtin ]; then
        echo "" >> "$work/libraries"
        continue
    fi
    copy=$(genlib_copy "$lib" "$work/lib") || exit 2
    echo "-d $copy" >> "$work/libraries"
done

# The inputs, made with the old build's tools.
for f in $(find "$data" -name '*.pnml' -o -name '*.mci' | sort); do
    inputs+=("$f")
done
for g in $(find "$data" -name '*.g' | sort); do
    m=$work/$(basename "$g" .g)_$(basename "$(dirname "$g")").mci
    ok "$unfold" --legacy-ok "$g" "$m" > /dev/null 2>&1 && inputs+=("$m")
done
if [ $quick = 0 ]; then
    for n in $mullers; do
        python3 "$here/gen_families.py" muller "$n" > "$work/muller$n.g"
        ok "$unfold" "$work/muller$n.g" "$work/muller$n.mci" > /dev/null 2>&1 &&
            inputs+=("$work/muller$n.mci")
    done
    for n in $fetches; do
        d=$work/fetch$n
        mkdir -p "$d"
        (cd "$d" && python3 "$here/gen_families.py" fetch_chain "$n" parts > /dev/null &&
            ok "$old/src/compose/dorunt" @parts/list > chain.g 2> /dev/null &&
            ok "$unfold" chain.g chain.mci > /dev/null 2>&1 &&
            bench_switches "$old/src/driver/kelvix" $descent_old &&
            ok "${switch_env[@]}" timeout "$limit" "$old/src/driver/kelvix" -R "${switch_flags[@]}" -f chain.mci > /dev/null 2>&1 &&
            ok "$unfold" kelvix.g "../fetch${n}_resolved.mci" > /dev/null 2>&1) &&
            inputs+=("$work/fetch${n}_resolved.mci")
    done
fi

# run INPUT OUTPUT ARGS...: both builds in their own directory (OUTPUT the
# output file name or ""), then compare.
run() {
    local input=$1 output=$2
    shift 2
    local b
    for b in old new; do
        local bin=$old/src/driver/kelvix descent=$descent_old
        [ $b = new ] && bin=$new/src/driver/kelvix descent=$descent_new
        bench_switches "$bin" $descent
        rm -rf "$work/run.$b" && mkdir "$work/run.$b"
        (cd "$work/run.$b" &&
            "${switch_env[@]}" timeout "$limit" /usr/bin/time -f "%e" -o ../time.$b "$bin" "$1" "${switch_flags[@]}" "${@:2}" "$input" $output > out.raw 2> err < /dev/null
         echo $? > status
         grep -v 'SAT/Total time' out.raw > out
         rm -f out.raw)
    done
    local verdict=same f
    if [ "$(cat "$work/run.old/status")" = 124 ] && [ "$(cat "$work/run.new/status")" != 124 ]; then
        verdict="old timed out"
    else
        for f in $( (cd "$work/run.old" && ls; cd "$work/run.new" && ls) | sort -u); do
            if ! cmp -s "$work/run.old/$f" "$work/run.new/$f"; then
                verdict="DIFFERENT ($f)"
                differ=1
            fi
        done
    fi
    local args="$* $output"
    printf '%-40s %-14s %8s %8s  %s\n' "$(basename "$input")" "${args//$work\/lib\//}" \
        "$(tail -1 "$work/time.old")" "$(tail -1 "$work/time.new")" "$verdict"
}

printf '%-40s %-14s %8s %8s\n' input args old_s new_s
for input in "${inputs[@]}"; do
    if [ -n "$libraries" ]; then
        while read -r lib; do
            run "$input" out.v -T $lib
        done < "$work/libraries"
        continue
    fi
    for mode in -E -G -S -T; do
        run "$input" "" $mode
    done
    run "$input" out.v -E
    run "$input" out.v -S
    run "$input" out.xml -G
    run "$input" out.v -T
    run "$input" "" -T -v3
    run "$input" "" -T -d "$data/sis/builtin.genlib"
done
exit $differ
