#!/bin/bash
# Checking speed over scalable STG families: generates each family member,
# unfolds it, runs kelvix's checking modes on the prefix and prints per run
# the events, kelvix's SAT and total times, the whole-process time, the peak
# memory, the process's CPU time (user+sys), its share outside SAT, the
# whole-process/SAT ratio, and the time of the stand-alone minisat on the
# formula that -s stores (the instance of kelvix's last solve). A summary
# ends the run: per family and mode, the growth exponent k of the time
# outside SAT (time ~ |E|^k) between the smallest and the largest member
# and between each two neighbouring members.
#
# With -o OLD the run pairs two builds instead: per input and mode it runs
# OLD's kelvix and BUILD's in turn (A B A B ..., -r pairs, default 3) and
# prints the median elapsed and CPU time and the peak memory of each, the
# ratio old/new of the CPU times and whether the two outputs (all but the
# time line) and exit statuses agree; the summary lists the cases where the
# new build is slower.
#
# kelvix's SAT clock reads elapsed time; the CPU time outside SAT is taken
# as the process's CPU time times its elapsed share outside SAT, so that a
# loaded machine slows both parts alike.
#
#   bench/check_speed.sh [-b BUILD] [-o OLD] [-f FAMILY:SIZES]... [-i PREFIX]... [-m MODES] [-t SECONDS] [-r RUNS] [-n]
#
#   -b BUILD   build directory with src/driver/kelvix and src/holvar/holvar
#              (default build; a Release build gives the meaningful times)
#   -o OLD     build directory of the build to compare with (its
#              src/driver/kelvix); pairs the two builds as above
#   -i PREFIX  a prefix file of its own (.mci or .pnml) besides the families;
#              repeatable
#   -f F:S     family F of gen_families.py at the comma-separated sizes S;
#              repeatable (default par_handshakes:250,500,1000,2000,4000
#              muller:25,50,100,150 par_toggle:1000,4000)
#   -m MODES   kelvix modes, comma-separated (default -D,-C,-U,-N)
#   -t SECONDS limit per kelvix run (default 600)
#   -r RUNS    runs per input and mode; the run of median CPU time is shown
#              (default 1; with -o, pairs of runs, default 3)
#   -n         no -s run and no stand-alone minisat
#
# Work files go to $CHECK_SPEED_DIR (default a fresh temporary directory).
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=build
families=()
modes="-D,-C,-U,-N"
limit=600
with_minisat=1
runs=
old_build=
inputs=()
while getopts "b:o:i:f:m:t:r:n" opt; do
    case $opt in
    b) build=$OPTARG ;;
    o) old_build=$OPTARG ;;
    i) inputs+=("$(cd "$(dirname "$OPTARG")" && pwd)/$(basename "$OPTARG")") ;;
    f) families+=("$OPTARG") ;;
    m) modes=$OPTARG ;;
    t) limit=$OPTARG ;;
    r) runs=$OPTARG ;;
    n) with_minisat=0 ;;
    *) sed -n '2,44p' "$0"; exit 2 ;;
    esac
done
[ -z "$runs" ] && { [ -n "$old_build" ] && runs=3 || runs=1; }
[ ${#families[@]} -eq 0 ] && [ ${#inputs[@]} -eq 0 ] && families=(par_handshakes:250,500,1000,2000,4000 muller:25,50,100,150 par_toggle:1000,4000)
build=$(cd "$build" && pwd) || exit 2
kelvix=$build/src/driver/kelvix
unfold=$build/src/holvar/holvar
[ -x "$unfold" ] || unfold=$build/tests/tools/unfold
for tool in "$kelvix" "$unfold"; do
    [ -x "$tool" ] || { echo "missing $tool" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (Debian package time)" >&2; exit 2; }
if [ $with_minisat = 1 ] && ! command -v minisat > /dev/null; then
    echo "no stand-alone minisat (Debian package minisat): its column stays empty" >&2
    with_minisat=0
fi
work=${CHECK_SPEED_DIR:-$(mktemp -d)}
mkdir -p "$work"
threads=$(nproc 2> /dev/null || echo 1)

# The prefixes to measure, "label size path" per line: the family members
# (unfolded here), then the files of -i.
prefixes=$work/prefixes
: > "$prefixes"
for entry in "${families[@]}"; do
    family=${entry%%:*}
    for size in ${entry#*:}; do
        for size in ${size//,/ }; do
            stem=$work/${family}_$size
            python3 "$here/gen_families.py" "$family" "$size" > "$stem.g" || exit 2
            rm -f "$stem.mci"
            # The legacy format's warning makes the status 1.
            "$unfold" "$stem.g" "$stem.mci" "$threads" > /dev/null 2>&1
            [ -s "$stem.mci" ] || { echo "unfolding $stem.g failed" >&2; continue; }
            echo "$family $size $stem.mci" >> "$prefixes"
        done
    done
done
for file in "${inputs[@]}"; do
    echo "$(basename "$file") - $file" >> "$prefixes"
done

if [ -n "$old_build" ]; then
    old_kelvix=$(cd "$old_build" && pwd)/src/driver/kelvix
    [ -x "$old_kelvix" ] || { echo "missing $old_kelvix" >&2; exit 2; }
    # one run of a kelvix binary: "elapsed cpu peak_KB", its output in $2.out
    timed_run() {
        timeout "$limit" /usr/bin/time -f '%e %U %S %M' -o times "$1" "$mode" "$file" > "$2.out" 2>&1
        echo $? >> "$2.out"
        sed -i '/SAT\/Total time/d' "$2.out"
        read -r elapsed user sys peak < <(tail -1 times 2> /dev/null)
        echo "${elapsed:-0} $(awk -v u="${user:-0}" -v s="${sys:-0}" 'BEGIN {printf "%.2f", u + s}') ${peak:-0}"
    }
    median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
    slower=$work/slower
    : > "$slower"
    printf '%-20s %6s %-4s %9s %9s %9s %9s %9s %8s %8s %s\n' input size mode old_s new_s old_cpu new_cpu old/new old_MB new_MB output
    while read -r label size file; do
        for mode in ${modes//,/ }; do
            run=$work/run
            rm -rf "$run" && mkdir -p "$run" && cd "$run" || exit 2
            : > old.times; : > new.times
            same=same
            for ((r = 0; r < runs; r++)); do
                timed_run "$old_kelvix" old >> old.times
                timed_run "$kelvix" new >> new.times
                cmp -s old.out new.out || same=DIFFERENT
            done
            read -r oe oc om < <(echo "$(cut -d' ' -f1 old.times | median) $(cut -d' ' -f2 old.times | median) $(cut -d' ' -f3 old.times | median)")
            read -r ne nc nm < <(echo "$(cut -d' ' -f1 new.times | median) $(cut -d' ' -f2 new.times | median) $(cut -d' ' -f3 new.times | median)")
            ratio=$(awk -v o="$oc" -v n="$nc" 'BEGIN {printf "%.2f", (n > 0 ? o / n : 0)}')
            line=$(printf '%-20s %6s %-4s %9s %9s %9s %9s %9s %8.1f %8.1f %s' "$label" "$size" "$mode" "$oe" "$ne" "$oc" "$nc" \
                "$ratio" "$(awk -v k="$om" 'BEGIN {print k / 1024}')" "$(awk -v k="$nm" 'BEGIN {print k / 1024}')" "$same")
            echo "$line"
            awk -v r="$ratio" 'BEGIN {exit !(r < 0.95)}' && echo "$line" >> "$slower"
        done
    done < "$prefixes"
    echo
    if [ -s "$slower" ]; then
        echo "slower than the old build by more than 5% (CPU time):"
        cat "$slower"
    else
        echo "no case slower than the old build by more than 5% (CPU time)"
    fi
    exit 0
fi

# seconds of the stand-alone solver on a CNF file, from its own report
minisat_time() {
    timeout "$limit" minisat "$1" 2>&1 | awk '/CPU time/ {print $4}'
}

# one kelvix run in the current directory: "status sat total elapsed cpu peak_KB"
run_once() {
    timeout "$limit" /usr/bin/time -f '%e %U %S %M' -o times "$kelvix" "$1" "$2" > out 2>&1
    local status=$? sat total elapsed user sys peak
    read -r sat total < <(sed -n 's/.*SAT\/Total time: *\([0-9.]*\)\/\([0-9.]*\).*/\1 \2/p' out | tail -1)
    read -r elapsed user sys peak < <(tail -1 times 2> /dev/null)
    echo "$status ${sat:--} ${total:--} ${elapsed:--} $(awk -v u="${user:-0}" -v s="${sys:-0}" 'BEGIN {printf "%.2f", u + s}') ${peak:-0}"
}

summary=$work/summary
: > "$summary"
printf '%-16s %6s %-4s %8s %9s %9s %9s %9s %9s %9s %9s %9s %s\n' family size mode events sat_s total_s process_s peak_MB cpu_s outside_s whole/sat minisat_s verdict
while read -r family size file; do
    for mode in ${modes//,/ }; do
        run=$work/run
        rm -rf "$run" && mkdir -p "$run" && cd "$run" || exit 2
        results=()
        for ((r = 0; r < runs; r++)); do
            results+=("$(run_once "$mode" "$file")")
            [ "${results[-1]%% *}" = 124 ] && break
        done
        read -r status sat total process cpu peak < <(printf '%s\n' "${results[@]}" | sort -k5,5n | sed -n "$(((${#results[@]} + 1) / 2))p")
        events=$(sed -n 's/.*|E|=\([0-9]*\).*/\1/p' out | head -1)
        verdict=$(grep -E "^(the |there |normalcy |[A-Z]+ conflict has been detected)" out | tail -1)
        outside=- ratio=-
        if [ "$status" = 124 ]; then
            verdict="timeout after ${limit}s"
        elif [ "$sat" != - ] && [ "$process" != - ]; then
            read -r outside ratio < <(awk -v c="$cpu" -v e="$process" -v s="$sat" 'BEGIN {
                o = e > 0 ? c * (e - s) / e : 0; if (o < 0) o = 0
                printf "%.2f %s\n", o, (s > 0 ? sprintf("%.2f", e / s) : "-") }')
            [ -n "$events" ] && echo "$family $mode $events $outside" >> "$summary"
        fi
        mini=-
        if [ $with_minisat = 1 ] && [ "$status" != 124 ]; then
            timeout "$limit" "$kelvix" "$mode" -s "$file" > /dev/null 2>&1
            [ -s formula.cnf ] && mini=$(minisat_time formula.cnf)
        fi
        printf '%-16s %6s %-4s %8s %9s %9s %9s %9s %9s %9s %9s %9s %s\n' "$family" "$size" "$mode" "${events:--}" \
            "$sat" "$total" "$process" "$(awk -v k="$peak" 'BEGIN {printf "%.1f", k / 1024}')" \
            "$cpu" "$outside" "$ratio" "${mini:--}" "$verdict"
    done
done < "$prefixes"

# growth exponents of the time outside SAT; times under 10 ms are start-up noise
echo
echo "growth of the CPU time outside SAT, time ~ |E|^k (first -> last member, then each neighbouring pair)"
awk '
    { key = $1 " " $2; if (!(key in count)) order[++keys] = key
      i = ++count[key]; ev[key, i] = $3; t[key, i] = ($4 < 0.01 ? 0.01 : $4) }
    function k(a, b) { return ev[a] == ev[b] ? "-" : sprintf("%.2f", log(t[b] / t[a]) / log(ev[b] / ev[a])) }
    END {
        for (j = 1; j <= keys; j++) {
            key = order[j]; n = count[key]
            if (n < 2) continue
            line = sprintf("%-16s %-4s %6d -> %6d events  k=%s  (", substr(key, 1, index(key, " ") - 1),
                substr(key, index(key, " ") + 1), ev[key, 1], ev[key, n], k(key SUBSEP 1, key SUBSEP n))
            for (i = 2; i <= n; i++) line = line (i > 2 ? " " : "") k(key SUBSEP (i - 1), key SUBSEP i)
            print line ")"
        }
    }' "$summary"
