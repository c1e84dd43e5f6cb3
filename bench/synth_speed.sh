#!/bin/bash
# Synthesis speed over muller pipelines and resolved fetch chains: generates
# each input, unfolds it (a fetch chain is composed with dorunt, resolved
# with kelvix -R -f and its kelvix.g unfolded again), runs kelvix's
# synthesis modes on the prefix and prints per run the events, the exit
# status, the whole-process time, the CPU time (user+sys) and the peak
# memory. A summary ends the run: per input family and mode, the growth
# exponent k of the CPU time (time ~ |E|^k) between the smallest and the
# largest member and between each two neighbouring members.
#
# With -L, -T runs once per gate library instead, and a table gives per
# library and input the cells, the widest cell (its inputs), the CPU time
# and the peak memory.
#
#   bench/synth_speed.sh [-b BUILD] [-M SIZES] [-F SIZES] [-m MODES] [-t SECONDS] [-L LIBS]
#                        [-g FILES] [-o OLD] [-r RUNS]
#
#   -b BUILD   build directory with src/driver/kelvix, src/compose/dorunt
#              and tests/tools/unfold (default build; Release gives the
#              meaningful times)
#   -M SIZES   muller sizes, comma-separated (default 20,40,60,80)
#   -F SIZES   fetch_chain sizes, comma-separated (default 1,2,4)
#   -m MODES   kelvix modes, comma-separated (default -E,-G,-S,-T)
#   -t SECONDS limit per kelvix run (default 300)
#   -L LIBS    gate libraries for -T, comma-separated: "builtin" or a GENLIB
#              file; FILE+buf is the file with the cell
#              `GATE "buf" 1 O=a; PIN * NONINV 1 999 1 0 1 0` added (e.g.
#              -L builtin,asynch.genlib,mcnc.genlib+buf)
#   -g FILES   .g files, comma-separated, unfolded and measured besides the
#              families (e.g. -M '' -F '' -m -T -g ring.g)
#   -o OLD     another build directory: each run is paired with OLD's
#              kelvix, the two in turn (A B A B), and the table gains OLD's
#              CPU time and the old/new ratio
#   -r RUNS    runs per measurement (default 1); the medians are printed
#
# Work files go to $SYNTH_SPEED_DIR (default a fresh temporary directory).
set -u
# A tool that only warns (the .mci writer always does) exits with 1.
ok() {
    "$@"
    [ $? -le 1 ]
}
here=$(cd "$(dirname "$0")" && pwd)
build=build
mullers=20,40,60,80
fetches=1,2,4
modes=-E,-G,-S,-T
limit=300
libraries=
files=
old=
runs=1
while getopts "b:M:F:m:t:L:g:o:r:" opt; do
    case $opt in
    b) build=$OPTARG ;;
    M) mullers=$OPTARG ;;
    F) fetches=$OPTARG ;;
    m) modes=$OPTARG ;;
    t) limit=$OPTARG ;;
    L) libraries=$OPTARG ;;
    g) files=$OPTARG ;;
    o) old=$OPTARG ;;
    r) runs=$OPTARG ;;
    *) sed -n '2,37p' "$0"; exit 2 ;;
    esac
done
. "$here/bench_tools.sh"
. "$here/genlib_copy.sh"
work=${SYNTH_SPEED_DIR:-$(mktemp -d)}
mkdir -p "$work"
summary=$work/summary
: > "$summary"

# events of a prefix, from kelvix's banner
events_of() {
    "$kelvix" -D "$1" 2> /dev/null | sed -n 's/.*|E|=\([0-9]*\).*/\1/p' | head -1
}

# The libraries of -L as files in $work/lib, one "NAME FILE CELLS WIDEST" line
# each in $work/libraries ("builtin": the built-in text, a copy of which is
# tests/data/sis/builtin.genlib, with FILE "-").
cells_of() {
    awk '
    function flush(   expr, n, i, t, seen, count) {
        if (cell == "") return
        expr = text; sub(/^[^=]*=/, "", expr); sub(/;.*/, "", expr)
        gsub(/[^A-Za-z0-9_]+/, " ", expr)
        n = split(expr, t, " "); count = 0
        for (i = 1; i <= n; i++)
            if (t[i] != "CONST0" && t[i] != "CONST1" && !(t[i] in seen)) { seen[t[i]] = 1; count++ }
        cells++
        if (count > widest) { widest = count; wide = cell }
        cell = ""
    }
    /^[ \t]*(GATE|LATCH)[ \t]/ { flush(); cell = $2; gsub(/"/, "", cell); text = $0; sub(/^[^=]*[ \t]/, "", text); open = ($0 !~ /;/); next }
    open { text = text " " $0; open = ($0 !~ /;/) }
    END { flush(); printf "%d %s/%d\n", cells, wide, widest }' "$1"
}
if [ -n "$libraries" ]; then
    mkdir -p "$work/lib"
    : > "$work/libraries"
    for lib in ${libraries//,/ }; do
        if [ "$lib" = builtin ]; then
            echo "builtin - $(cells_of "$here/../tests/data/sis/builtin.genlib")" >> "$work/libraries"
            continue
        fi
        copy=$(genlib_copy "$lib" "$work/lib") || exit 2
        echo "$(basename "$lib") $copy $(cells_of "$copy")" >> "$work/libraries"
    done
fi

# one run in $work/run of the kelvix binary $bin (default the build's):
# MCI ARGS...; sets status, cpu, peak, elapsed
run_kelvix() {
    local mci=$1
    shift
    rm -rf "$work/run" && mkdir "$work/run"
    (cd "$work/run" &&
        timeout "$limit" /usr/bin/time -f '%e %U %S %M' -o times "${bin:-$kelvix}" "$@" "$mci" > out 2> err < /dev/null
     echo $? > status)
    local user sys
    status=$(cat "$work/run/status")
    read -r elapsed user sys peak < <(tail -1 "$work/run/times" 2> /dev/null)
    cpu=$(awk -v u="${user:-0}" -v s="${sys:-0}" 'BEGIN {printf "%.2f", u + s}')
    peak=$(awk -v k="${peak:-0}" 'BEGIN {printf "%.1f", k / 1024}')
    [ "$status" = 124 ] && status=timeout
}

# one input per library: NAME MCI
measure_libraries() {
    local name=$1 mci=$2 lib file cells widest
    while read -r lib file cells widest; do
        if [ "$file" = - ]; then run_kelvix "$mci" -T; else run_kelvix "$mci" -T -d "$file"; fi
        printf '%-18s %6s %-28s %-14s %8s %9s %9s\n' "$lib" "$cells" "$widest" "$name" "$status" "$cpu" "$peak" >> "$work/library_table"
    done < "$work/libraries"
}

# the median of the numbers given
median() {
    printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : sprintf("%.2f", (v[NR / 2] + v[NR / 2 + 1]) / 2)}'
}

# one mode on one input, -r times (with -o each paired with OLD's run):
# MCI MODE; sets status, elapsed, cpu and peak (medians) and old_cpu
run_paired() {
    local mci=$1 mode=$2 i
    local cpus=() elapseds=() peaks=() old_cpus=()
    for ((i = 0; i < runs; i++)); do
        if [ -n "$old" ]; then
            bin=$old_kelvix run_kelvix "$mci" "$mode"
            old_cpus+=("$cpu")
        fi
        run_kelvix "$mci" "$mode"
        cpus+=("$cpu") elapseds+=("${elapsed:-0}") peaks+=("$peak")
    done
    cpu=$(median "${cpus[@]}") elapsed=$(median "${elapseds[@]}") peak=$(median "${peaks[@]}")
    old_cpu=
    [ -n "$old" ] && old_cpu=$(median "${old_cpus[@]}")
}

# one input: NAME FAMILY MCI
measure() {
    local name=$1 family=$2 mci=$3 mode
    if [ -n "$libraries" ]; then
        measure_libraries "$name" "$mci"
        modes=${modes//-T/}
    fi
    local events
    events=$(events_of "$mci")
    for mode in ${modes//,/ }; do
        run_paired "$mci" "$mode"
        printf '%-14s %-4s %7s %8s %9s %9s %9s' "$name" "$mode" "$events" "$status" "${elapsed:--}" "$cpu" "$peak"
        [ -n "$old" ] && printf ' %9s %9s' "$old_cpu" "$(awk -v o="$old_cpu" -v n="$cpu" 'BEGIN {print (n > 0 ? sprintf("%.2f", o / n) : "-")}')"
        echo
        [ "$status" != timeout ] && echo "$family $mode $events $cpu" >> "$summary"
    done
}

old_kelvix=
if [ -n "$old" ]; then
    old_kelvix=$old/src/driver/kelvix
    [ -x "$old_kelvix" ] || old_kelvix=$old/kelvix
    [ -x "$old_kelvix" ] || { echo "no kelvix in $old" >&2; exit 2; }
fi
printf '%-14s %-4s %7s %8s %9s %9s %9s' input mode events status elapsed_s cpu_s peak_MB
[ -n "$old" ] && printf ' %9s %9s' old_cpu_s old/new
echo
for file in ${files//,/ }; do
    name=$(basename "$file" .g)
    ok "$unfold" "$file" "$work/$name.mci" > /dev/null 2>&1 || { echo "cannot unfold $file" >&2; continue; }
    measure "$name" "$name" "$work/$name.mci"
done
for n in ${mullers//,/ }; do
    python3 "$here/gen_families.py" muller "$n" > "$work/muller$n.g"
    ok "$unfold" "$work/muller$n.g" "$work/muller$n.mci" > /dev/null 2>&1 || { echo "cannot unfold muller $n" >&2; continue; }
    measure "muller$n" muller "$work/muller$n.mci"
done
for n in ${fetches//,/ }; do
    d=$work/fetch$n
    rm -rf "$d" && mkdir -p "$d"
    if ! (cd "$d" && python3 "$here/gen_families.py" fetch_chain "$n" parts > /dev/null &&
        ok "$dorunt" @parts/list > chain.g 2> /dev/null && ok "$unfold" chain.g chain.mci > /dev/null 2>&1 &&
        ok timeout "$limit" "$kelvix" -R -f chain.mci > /dev/null 2>&1 &&
        ok "$unfold" kelvix.g resolved.mci > /dev/null 2>&1); then
        echo "cannot resolve fetch_chain $n" >&2
        continue
    fi
    measure "fetch$n-res" fetch_resolved "$d/resolved.mci"
done

if [ -n "$libraries" ]; then
    echo
    echo "-T per gate library (widest: cell/inputs)"
    printf '%-18s %6s %-28s %-14s %8s %9s %9s\n' library cells widest input status cpu_s peak_MB
    cat "$work/library_table" 2> /dev/null
fi

echo
echo "growth exponent k of the CPU time (time ~ |E|^k): first to last, then neighbours"
awk '
{ key = $1 " " $2; n[key]++; e[key, n[key]] = $3; t[key, n[key]] = $4; if (!(key in seen)) { seen[key] = 1; order[++keys] = key } }
function k(e1, t1, e2, t2) { return (e2 > e1 && t1 > 0 && t2 > 0) ? sprintf("%.2f", log(t2 / t1) / log(e2 / e1)) : "-" }
END {
    for (i = 1; i <= keys; i++) {
        key = order[i]; m = n[key]
        line = sprintf("%-16s %-4s k=%s", key, "", k(e[key, 1], t[key, 1], e[key, m], t[key, m]))
        for (j = 2; j <= m; j++) line = line sprintf("  %s..%s: %s", e[key, j - 1], e[key, j], k(e[key, j - 1], t[key, j - 1], e[key, j], t[key, j]))
        print line
    }
}' "$summary"
