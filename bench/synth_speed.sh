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
#   bench/synth_speed.sh [-b BUILD] [-M SIZES] [-F SIZES] [-m MODES] [-t SECONDS]
#
#   -b BUILD   build directory with src/driver/kelvix, src/compose/dorunt
#              and tests/tools/unfold (default build; Release gives the
#              meaningful times)
#   -M SIZES   muller sizes, comma-separated (default 20,40,60,80)
#   -F SIZES   fetch_chain sizes, comma-separated (default 1,2,4)
#   -m MODES   kelvix modes, comma-separated (default -E,-G,-S,-T)
#   -t SECONDS limit per kelvix run (default 300)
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
while getopts "b:M:F:m:t:" opt; do
    case $opt in
    b) build=$OPTARG ;;
    M) mullers=$OPTARG ;;
    F) fetches=$OPTARG ;;
    m) modes=$OPTARG ;;
    t) limit=$OPTARG ;;
    *) sed -n '2,20p' "$0"; exit 2 ;;
    esac
done
. "$here/bench_tools.sh"
work=${SYNTH_SPEED_DIR:-$(mktemp -d)}
mkdir -p "$work"
summary=$work/summary
: > "$summary"

# events of a prefix, from kelvix's banner
events_of() {
    "$kelvix" -D "$1" 2> /dev/null | sed -n 's/.*|E|=\([0-9]*\).*/\1/p' | head -1
}

# one input: NAME FAMILY MCI
measure() {
    local name=$1 family=$2 mci=$3 mode
    local events
    events=$(events_of "$mci")
    for mode in ${modes//,/ }; do
        rm -rf "$work/run" && mkdir "$work/run"
        (cd "$work/run" &&
            timeout "$limit" /usr/bin/time -f '%e %U %S %M' -o times "$kelvix" "$mode" "$mci" > out 2> err < /dev/null
         echo $? > status)
        local status elapsed user sys peak cpu
        status=$(cat "$work/run/status")
        read -r elapsed user sys peak < <(tail -1 "$work/run/times" 2> /dev/null)
        cpu=$(awk -v u="${user:-0}" -v s="${sys:-0}" 'BEGIN {printf "%.2f", u + s}')
        [ "$status" = 124 ] && status=timeout
        printf '%-14s %-4s %7s %8s %9s %9s %9.1f\n' "$name" "$mode" "$events" "$status" "${elapsed:--}" "$cpu" \
            "$(awk -v k="${peak:-0}" 'BEGIN {print k / 1024}')"
        [ "$status" != timeout ] && echo "$family $mode $events $cpu" >> "$summary"
    done
}

printf '%-14s %-4s %7s %8s %9s %9s %9s\n' input mode events status elapsed_s cpu_s peak_MB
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
