#!/bin/bash
# Synthesis of resolved composed controllers: per controller the prefix
# size, then per mode (-E, -G, -S, -T, -T with asynch.genlib) the exit
# status, the CPU time (user+sys), the peak memory, the total cost, and the
# worst signals: the five with the largest supports (triggers and context
# of the first alternative) with their number of alternatives and cost.
# Every run is held to a CPU limit (ulimit -t); one cut off says so.
#
#   bench/synth_at_scale.sh [-b BUILD] [-t SECONDS] [-m "MODES"] [G_FILE]...
#
#   -b BUILD   build directory with src/driver/kelvix, src/compose/dorunt and
#              src/holvar/holvar (default build; Release gives the meaningful
#              times)
#   -t SECONDS CPU limit of each run (default 900)
#   -m MODES   the modes, of E G S T Ta (default all; Ta is -T with
#              asynch.genlib)
#   G_FILE     resolved controllers (.g); default: ../shared/controllers/
#              gcd-resolved.g; two controllers of twice its signals made
#              from two copies of it, composed by dorunt: gcd-twice, the
#              second copy's signals all renamed with the suffix _b (no
#              signal shared, so the two run concurrently), and gcd-joined,
#              the same but the activation input c31_activate_rq kept
#              shared (both copies start together on each activation: one
#              connected net); and the controller of
#              bench/composed_controller.sh resolved with -R -f
#
# Work files go to $SYNTH_AT_SCALE_DIR (default a fresh temporary
# directory).
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=build
limit=900
modes="E G S T Ta"
while getopts "b:t:m:" opt; do
    case $opt in
    b) build=$OPTARG ;;
    t) limit=$OPTARG ;;
    m) modes=$OPTARG ;;
    *) sed -n '2,28p' "$0"; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
. "$here/bench_tools.sh"
work=${SYNTH_AT_SCALE_DIR:-$(mktemp -d)}
mkdir -p "$work" && work=$(cd "$work" && pwd)
genlib=$here/../../shared/genlib/asynch.genlib

# The second copy of a controller: every signal renamed with the suffix _b
# but the ones named after the two files (kept shared).
rename_signals() {
    python3 - "$@" <<'EOF'
import re, sys
src = open(sys.argv[1]).read()
kinds = ('.inputs', '.outputs', '.internal', '.dummy')
names = set()
for line in src.splitlines():
    if line.startswith(kinds):
        names.update(line.split()[1:])
names -= set(sys.argv[3:])
pattern = re.compile(r'(?<![A-Za-z0-9_])(' + '|'.join(
    map(re.escape, sorted(names, key=len, reverse=True))) + r')(?=[-+~/,>\s]|$)')
out = []
for line in src.splitlines():
    if line.startswith(kinds):
        parts = line.split()
        out.append(' '.join([parts[0]] + [p if p not in names else p + '_b' for p in parts[1:]]))
    elif line.startswith('.') and not line.startswith('.marking'):
        out.append(line)
    else:
        out.append(pattern.sub(lambda m: m.group(1) + '_b', line))
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
EOF
}

inputs=("$@")
if [ ${#inputs[@]} -eq 0 ]; then
    gcd=$here/../../shared/controllers/gcd-resolved.g
    [ -f "$gcd" ] || { echo "no $gcd: give the controllers" >&2; exit 2; }
    # Two copies composed: the named signals shared, every other one renamed.
    twice_of() {
        local name=$1 dir=$work/$1-parts
        shift
        mkdir -p "$dir"
        cp "$gcd" "$dir/a.g"
        rename_signals "$gcd" "$dir/b.g" "$@" || exit 2
        printf 'a.g\nb.g\n' > "$dir/list"
        (cd "$dir" && "$dorunt" @list > "$work/$name.g") || { echo "dorunt failed" >&2; exit 2; }
    }
    twice_of gcd-twice
    twice_of gcd-joined c31_activate_rq
    mkdir -p "$work/bench"
    python3 "$here/gen_controller.py" "$work/bench/parts" > /dev/null || exit 2
    "$dorunt" @"$work/bench/parts/list" > "$work/bench/controller.g" &&
        "$unfold" "$work/bench/controller.g" "$work/bench/controller.pnml" 1 > /dev/null &&
        (cd "$work/bench" && ulimit -t "$limit" && "$kelvix" -R -f controller.pnml > out 2> err)
    cp "$work/bench/kelvix.g" "$work/bench-resolved.g" 2> /dev/null
    inputs=("$gcd" "$work/gcd-twice.g" "$work/gcd-joined.g")
    [ -s "$work/bench-resolved.g" ] && inputs+=("$work/bench-resolved.g")
fi

echo "build $build"
echo "work $work"
for g in "${inputs[@]}"; do
    name=$(basename "$g" .g)
    dir=$work/$name
    mkdir -p "$dir"
    "$unfold" "$g" "$dir/prefix.pnml" 1 > /dev/null || { echo "$name: holvar failed"; continue; }
    signals=$(awk '/^\.(inputs|outputs|internal)/ {n += NF - 1} END {print n}' "$g")
    "$kelvix" -C "$dir/prefix.pnml" > "$dir/csc" 2>&1
    echo
    echo "$name: $signals signals, $(sed -n 's/.*\(|E|=[0-9]*\).*/\1/p' "$dir/csc") events"
    printf '  %-4s %9s %8s %8s %7s  %s\n' mode status cpu_s peak_MB cost "worst signals (support/alternatives/cost)"
    for mode in $modes; do
        args=(-"$mode")
        [ "$mode" = Ta ] && args=(-T -d "$genlib")
        run=$dir/$mode
        mkdir -p "$run"
        (cd "$run" && ulimit -t "$limit" &&
            /usr/bin/time -f '%x %U %S %M' -o times "$kelvix" "${args[@]}" ../prefix.pnml result.eqn > out 2> err)
        figures=$(awk '/signal/ {killed = 1} END {
            st = $1; if (killed || st == 152 || st == 137) st = "cpu-limit"
            printf "%s %.1f %.1f", st, $(NF - 2) + $(NF - 1), $NF / 1024 }' "$run/times")
        cost=$(awk '/^Signal / {sub(/.*\(cost /, ""); sub(/\).*/, ""); c += $1} END {print c + 0}' \
            "$run/result.eqn" 2> /dev/null)
        # Per signal the support of its first alternative: the triggers and
        # the first context line.
        worst=$(awk '/^Signal / {s = $2; a[s] = 0; t = 0; first = 1; sub(/.*\(cost /, "", $0); sub(/\).*/, "", $0); c[s] = $0}
            /^Triggers/ {t = NF - 2}
            /^Context:/ {a[s]++; if (first) {n[s] = t + NF - 1; first = 0}}
            END {for (s in n) printf "%d %s %d %s\n", n[s], s, a[s], c[s]}' "$run/result.eqn" 2> /dev/null |
            sort -k1,1nr -k2,2 | head -5 | awk '{printf "%s %d/%d/%s  ", $2, $1, $3, $4}')
        printf '  %-4s %9s %8s %8s %7s  %s\n' "$mode" $figures "${cost:--}" "${worst:-no result}"
    done
done
