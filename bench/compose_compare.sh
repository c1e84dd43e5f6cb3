#!/bin/bash
# Runs two dorunt binaries on the same inputs and compares what they print
# (standard output, standard error, exit status); prints per run the time
# and peak memory of both. Inputs: the families of gen_compose_family.py at
# the given sizes, under every option set, and every pair of .g / .pnml
# files under tests/data.
#
#   bench/compose_compare.sh OLD_DORUNT NEW_DORUNT [SIZES]
#
# SIZES defaults to "360 1440 5760". Work files go to a fresh temporary
# directory, removed at the end. Exit status 1 when any run differs.
set -u
[ $# -ge 2 ] || { sed -n '2,10p' "$0"; exit 2; }
old=$(realpath "$1") new=$(realpath "$2")
sizes=${3:-"360 1440 5760"}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differ=0

# run NAME ARGS...: runs both binaries in $work/run, compares, prints.
run() {
    local name=$1
    shift
    local b
    for b in old new; do
        local bin=$old
        [ $b = new ] && bin=$new
        rm -rf "$work/run.$b" && mkdir "$work/run.$b"
        (cd "$work/run.$b" && /usr/bin/time -f "%e %M" -o ../time.$b "$bin" "$@" >out 2>err </dev/null
         echo $? >status)
        [ -f "$work/run.$b/dorunt.log" ] && mv "$work/run.$b/dorunt.log" "$work/run.$b/log"
    done
    local verdict=same f
    for f in out err status log; do
        if ! cmp -s "$work/run.old/$f" "$work/run.new/$f" 2>/dev/null; then
            if [ -e "$work/run.old/$f" ] || [ -e "$work/run.new/$f" ]; then
                verdict="DIFFERENT ($f)"
                differ=1
            fi
        fi
    done
    printf '%-40s %-16s old %6s s %8s kB   new %6s s %8s kB   out %s B\n' "$name" "$verdict" \
        $(cat "$work/time.old") $(cat "$work/time.new") "$(stat -c %s "$work/run.new/out")"
}

for family in chain ring fork; do
    for n in $sizes; do
        python3 "$here/gen_compose_family.py" $family $n "$work/$family$n"
        for opts in "" "-i" "-d -r" "-u" "-p" "-o" "-l"; do
            # shellcheck disable=SC2086
            run "$family $n ${opts:-(none)}" $opts "@$work/$family$n/list"
        done
    done
done

# Every fixture alone; pairs of those that load as STGs.
mapfile -t fixtures < <(find "$here/../tests/data" -name '*.g' -o -name '*.pnml' | sort)
stgs=()
for a in "${fixtures[@]}"; do
    run "$(basename "$a")" "$a"
    [ "$(cat "$work/run.new/status")" -lt 2 ] && stgs+=("$a")
done > "$work/fixtures.txt"
for a in "${stgs[@]}"; do
    for b in "${stgs[@]}"; do
        for opts in "" "-u -l" "-p -d -r"; do
            # shellcheck disable=SC2086
            run "$(basename "$a") $(basename "$b") ${opts:-(none)}" $opts "$a" "$b"
        done
    done
done >> "$work/fixtures.txt"
echo "fixture runs: $(wc -l <"$work/fixtures.txt"), differing: $(grep -c DIFFERENT "$work/fixtures.txt")"
grep DIFFERENT "$work/fixtures.txt"
exit $differ
