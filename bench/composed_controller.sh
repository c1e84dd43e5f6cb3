#!/bin/bash
# Resolution and synthesis of a composed handshake controller: composes the
# component STGs of tests/data/synth with dorunt as bench/gen_controller.py
# wires them (every passive activation driven by another component's active
# one, the data-path handshakes left to the environment), unfolds it with
# holvar, checks it (-D deadlock, -C CSC), resolves it with `-R -f` and
# `-R -f -r` and synthesises each result (`-E`, `-T`) from holvar's prefix
# of its kelvix.g, also checked with -C and -D. Per run it prints the exit
# status, the CPU (user+sys) and whole-process times, the peak memory and
# the verdict; per resolution the steps, the step costs, the insertions and
# reductions, and the search's solves. Every kelvix run is held to a CPU
# limit (ulimit -t); a run cut off says how many steps it finished and how
# many solves its search had made.
#
#   bench/composed_controller.sh [-b BUILD] [-c COUNT] [-t SECONDS] [-s SECONDS] [-f FLAGS]...
#
#   -b BUILD   build directory with src/driver/kelvix, src/compose/dorunt and
#              src/holvar/holvar (default build; Release gives the meaningful
#              times)
#   -c COUNT   compose only the first COUNT components of the controller
#              (default all 26, 197 transitions; 8, 12, 16, 18 and 20 give
#              77, 109, 141, 157 and 173)
#   -t SECONDS CPU limit of each -R run (default 600)
#   -s SECONDS CPU limit of each -E and -T run (default 600)
#   -f FLAGS   resolution flags, repeatable (default "-R -f" and "-R -f -r")
#
# Work files go to $COMPOSED_CONTROLLER_DIR (default a fresh temporary
# directory): controller.g, controller.pnml, and per flag set a folder with
# kelvix's output (out, err), kelvix.g and its prefix.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=build
count=
limit=600
synth_limit=600
flag_sets=()
while getopts "b:c:t:s:f:" opt; do
    case $opt in
    b) build=$OPTARG ;;
    c) count=$OPTARG ;;
    t) limit=$OPTARG ;;
    s) synth_limit=$OPTARG ;;
    f) flag_sets+=("$OPTARG") ;;
    *) sed -n '2,29p' "$0"; exit 2 ;;
    esac
done
[ ${#flag_sets[@]} -eq 0 ] && flag_sets=("-R -f" "-R -f -r")
. "$here/bench_tools.sh"
. "$here/bench_switches.sh"
work=${COMPOSED_CONTROLLER_DIR:-$(mktemp -d)}
mkdir -p "$work" && work=$(cd "$work" && pwd)

# One kelvix run under a CPU limit in folder $1, output in $1/out and $1/err,
# "exit user sys elapsed peak_kB" in $1/times; line buffering keeps the
# output of a run that the limit ends. The bench switches named in
# $switches (solve-times, step-times) go after the mode.
switches=
run_kelvix() {
    local dir=$1 cpu=$2
    shift 2
    bench_switches "$kelvix" $switches
    (cd "$dir" && ulimit -t "$cpu" &&
        /usr/bin/time -f '%x %U %S %e %M' -o times stdbuf -oL -eL "${switch_env[@]}" \
            "$kelvix" "$1" "${switch_flags[@]}" "${@:2}" > out 2> err)
}

# "status cpu_s process_s peak_MB" of the run in folder $1 (status "cpu-limit"
# when it was killed for its CPU time).
run_figures() {
    awk '/signal/ {killed = 1} END {
        st = $1; if (killed || st == 152 || st == 137) st = "cpu-limit"
        printf "%s %.2f %.2f %.1f", st, $(NF - 3) + $(NF - 2), $(NF - 1), $NF / 1024 }' "$1/times"
}

verdict() {
    if grep -q signal "$1/times"; then
        echo "ended by the CPU limit"
    else
        grep -E -m1 "$2" "$1/out" | cut -c1-60
    fi
}

# What -E or -T wrote: signals, and the literals of the equations or the
# gates of the mapping.
synthesised() {
    [ -s "$1/result.eqn" ] || { echo "no result"; return; }
    awk '/^Signal / {s++} /^Equation \(/ {sub(/^Equation \(/, ""); l += $1} /Gate:/ {g++}
        END {printf "%d signals, %s", s, g ? g " gates" : l " literals"}' "$1/result.eqn"
}

parts=$work/parts
rm -rf "$parts"
components=$(python3 "$here/gen_controller.py" ${count:+-c "$count"} "$parts") || exit 2
"$dorunt" @"$parts/list" > "$work/controller.g" || { echo "dorunt failed" >&2; exit 2; }
transitions=$(awk '/^\.graph/ {g = 1; next} /^\./ {g = 0} g {
        for (i = 1; i <= NF; i++) if ($i ~ /^[A-Za-z_][A-Za-z0-9_]*[-+~](\/[0-9]+)?$/) t[$i] = 1 }
    END {print length(t)}' "$work/controller.g")
"$unfold" "$work/controller.g" "$work/controller.pnml" 1 > /dev/null ||
    { echo "holvar failed on $work/controller.g" >&2; exit 2; }
echo "build $build"
echo "work $work"
echo "components $components, transitions $transitions$([ "$transitions" -ge 150 ] || echo ' (fewer than 150)')"

mkdir -p "$work/check"
printf '%-12s %9s %8s %9s %8s %s\n' run status cpu_s process_s peak_MB verdict
show() {
    local name=$1 dir=$2 pattern=$3
    printf '%-12s %9s %8s %9s %8s %s\n' "$name" $(run_figures "$dir") "$(verdict "$dir" "$pattern")"
}
run_kelvix "$work/check" "$limit" -D "$work/controller.pnml"
events=$(sed -n 's/.*|E|=\([0-9]*\).*/\1/p' "$work/check/out" | head -1)
show "-D" "$work/check" "deadlock"
run_kelvix "$work/check" "$limit" -C "$work/controller.pnml"
show "-C" "$work/check" "CSC"
# A transition that no event of the prefix carries is dead: a wiring fault.
fired=$(awk '/<\/original_net>/ {p = 1} p && /<transition / && match($0, /ref="[^"]*"/) {t[substr($0, RSTART, RLENGTH)] = 1}
    END {print length(t)}' "$work/controller.pnml")
echo "prefix events $events, transitions that occur in it $fired of $transitions"

for flags in "${flag_sets[@]}"; do
    tag=$(echo "$flags" | tr -d ' -')
    dir=$work/$tag
    rm -rf "$dir" && mkdir -p "$dir"
    switches="step-times solve-times"
    run_kelvix "$dir" "$limit" $flags "$work/controller.pnml"
    switches=
    echo
    show "$flags" "$dir" "^(all conflicts resolved|cannot make further progress)"
    # A step whose search ran out of effort gives its cost "N (lower bound M)".
    costs=$(sed -n 's/^cost: \(.*\) = .*/\1/p' "$dir/out" | paste -sd, | sed 's/,/, /g')
    bounded=$(grep -c '^cost: [0-9]* (lower bound' "$dir/out")
    echo "  steps $(grep -c '^cost: ' "$dir/out") ($bounded bounded): ${costs:-none}"
    grep -A1 '^SOLUTION' "$dir/out" | grep -v -e '^SOLUTION' -e '^--' | sed 's/^/  step: /'
    solves=$(grep -c '^resolve solve ' "$dir/err")
    search=$(sed -n 's/^resolve time min_cost //p' "$dir/err")
    echo "  search solves $solves${search:+, $search s of search}"
    [ -s "$dir/kelvix.g" ] || continue
    grep -q '^all conflicts resolved' "$dir/out" || echo "  kelvix.g is a partial result"
    "$unfold" "$dir/kelvix.g" "$dir/resolved.pnml" 1 > /dev/null ||
        { echo "  holvar failed on $dir/kelvix.g"; continue; }
    mkdir -p "$dir/check" "$dir/E" "$dir/T"
    run_kelvix "$dir/check" "$synth_limit" -C "$dir/resolved.pnml"
    show "  -C" "$dir/check" "CSC"
    run_kelvix "$dir/check" "$synth_limit" -D "$dir/resolved.pnml"
    show "  -D" "$dir/check" "deadlock"
    for mode in E T; do
        run_kelvix "$dir/$mode" "$synth_limit" -$mode "$dir/resolved.pnml" "$dir/$mode/result.eqn"
        printf '%-12s %9s %8s %9s %8s %s\n' "  -$mode" $(run_figures "$dir/$mode") "$(synthesised "$dir/$mode")"
    done
done
