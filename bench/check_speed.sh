#!/bin/bash
# Checking speed over scalable STG families: generates each family member,
# unfolds it, runs kelvix's checking modes on the prefix and prints per run
# the events, kelvix's SAT and total times, the whole-process time, the peak
# memory, and the time of the stand-alone minisat on the formula that -s
# stores (the instance of kelvix's last solve).
#
#   bench/check_speed.sh [-b BUILD] [-f FAMILY:SIZES]... [-m MODES] [-t SECONDS] [-n]
#
#   -b BUILD   build directory with src/driver/kelvix and tests/tools/unfold
#              (default build; a Release build gives the meaningful times)
#   -f F:S     family F of gen_families.py at the comma-separated sizes S;
#              repeatable (default par_handshakes:250,500,1000,2000,4000
#              muller:25,50,100,150 par_toggle:1000,4000)
#   -m MODES   kelvix modes, comma-separated (default -D,-C,-U,-N)
#   -t SECONDS limit per kelvix run (default 600)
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
while getopts "b:f:m:t:n" opt; do
    case $opt in
    b) build=$OPTARG ;;
    f) families+=("$OPTARG") ;;
    m) modes=$OPTARG ;;
    t) limit=$OPTARG ;;
    n) with_minisat=0 ;;
    *) sed -n '2,20p' "$0"; exit 2 ;;
    esac
done
[ ${#families[@]} -eq 0 ] && families=(par_handshakes:250,500,1000,2000,4000 muller:25,50,100,150 par_toggle:1000,4000)
build=$(cd "$build" && pwd) || exit 2
kelvix=$build/src/driver/kelvix
unfold=$build/tests/tools/unfold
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

# seconds of the stand-alone solver on a CNF file, from its own report
minisat_time() {
    timeout "$limit" minisat "$1" 2>&1 | awk '/CPU time/ {print $4}'
}

printf '%-16s %6s %-4s %8s %9s %9s %9s %9s %9s %s\n' family size mode events sat_s total_s process_s peak_MB minisat_s verdict
for entry in "${families[@]}"; do
    family=${entry%%:*}
    for n in ${entry#*:}; do
        n=${n//,/ }
        for size in $n; do
            stem=$work/${family}_$size
            python3 "$here/gen_families.py" "$family" "$size" > "$stem.g" || exit 2
            rm -f "$stem.mci"
            # The legacy format's warning makes the status 1.
            "$unfold" "$stem.g" "$stem.mci" "$threads" > /dev/null 2>&1
            [ -s "$stem.mci" ] || { echo "unfolding $stem.g failed" >&2; continue; }
            for mode in ${modes//,/ }; do
                run=$work/run
                rm -rf "$run" && mkdir -p "$run" && cd "$run" || exit 2
                timeout "$limit" /usr/bin/time -f '%e %M' -o times "$kelvix" "$mode" "$stem.mci" > out 2>&1
                status=$?
                events=$(sed -n 's/.*|E|=\([0-9]*\).*/\1/p' out | head -1)
                read -r sat total < <(sed -n 's/.*SAT\/Total time: *\([0-9.]*\)\/\([0-9.]*\).*/\1 \2/p' out | tail -1)
                read -r process peak < <(tail -1 times 2> /dev/null)
                verdict=$(grep -E "^(the |there |normalcy |[A-Z]+ conflict has been detected)" out | tail -1)
                [ $status = 124 ] && verdict="timeout after ${limit}s"
                mini=-
                if [ $with_minisat = 1 ] && [ $status != 124 ]; then
                    timeout "$limit" "$kelvix" "$mode" -s "$stem.mci" > /dev/null 2>&1
                    [ -s formula.cnf ] && mini=$(minisat_time formula.cnf)
                fi
                printf '%-16s %6s %-4s %8s %9s %9s %9s %9s %9s %s\n' "$family" "$size" "$mode" "${events:--}" \
                    "${sat:--}" "${total:--}" "${process:--}" "$(awk -v k="${peak:-0}" 'BEGIN {printf "%.1f", k / 1024}')" \
                    "${mini:--}" "$verdict"
            done
        done
    done
done
