#!/bin/bash
# Compares kelvix -R of two builds: on every prefix and STG under tests/data
# and on fetch_chain 1..MAX, runs `-R -f` and `-R -f -r` with both and
# compares the standard output (without the time line), the exit status and
# the files kelvix.g and kelvix.mci. Prints one line per differing run and
# a summary; exits 1 when anything differs.
#
#   bench/resolve_compare.sh OLD_BUILD NEW_BUILD [MAX] [EXTRA_INPUT...]
#
# MAX defaults to 8; a run past the time limit ($RESOLVE_COMPARE_LIMIT,
# default 300 s) is reported and skipped. $RESOLVE_COMPARE_FLAGS, flag sets
# separated by commas, replaces the two flag sets. Extra inputs (.g or prefixes) are
# compared too. $RESOLVE_COMPARE_DESCENT (old, new or both) runs that side
# with the bit-by-bit descent instead of the core-guided search (see
# bench_switches.sh); without it both sides run the core-guided search,
# whatever the caller's environment holds. Work files go to
# $RESOLVE_COMPARE_DIR (default a fresh temporary directory).
set -u
[ $# -ge 2 ] || { sed -n '2,20p' "$0"; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench_switches.sh"
repo=$(cd "$here/.." && pwd)
old=$(cd "$1" && pwd) || exit 2
new=$(cd "$2" && pwd) || exit 2
max=${3:-8}
shift $(( $# >= 3 ? 3 : 2 ))
limit=${RESOLVE_COMPARE_LIMIT:-300}
work=${RESOLVE_COMPARE_DIR:-$(mktemp -d)}
mkdir -p "$work"
# Copies, so that rebuilding during a run does not matter.
mkdir -p "$work/bin_old" "$work/bin_new"
cp "$old/src/driver/kelvix" "$work/bin_old/kelvix" && cp "$new/src/driver/kelvix" "$work/bin_new/kelvix" || exit 2
unfold=$old/src/holvar/holvar
[ -x "$unfold" ] || unfold=$old/tests/tools/unfold
dorunt=$old/src/compose/dorunt

inputs=()
for f in $(cd "$repo" && find tests/data -name '*.pnml' -o -name '*.mci' -o -name '*.g' | sort); do
    inputs+=("$repo/$f")
done
for n in $(seq 1 "$max"); do
    d=$work/fetch_chain$n
    python3 "$here/gen_families.py" fetch_chain "$n" "$d" > /dev/null 2>&1 || continue
    "$dorunt" @"$d/list" > "$work/fetch_chain$n.g" 2> /dev/null || continue
    inputs+=("$work/fetch_chain$n.g")
done
inputs+=("$@")

# The prefix of an input: .g files are unfolded by the old build's tool.
prefix_of() {
    case $1 in
    *.g)
        local p=$work/$(basename "$1" .g)_$(echo "$1" | md5sum | cut -c1-8).mci
        # The legacy format's warning makes the status 1.
        [ -s "$p" ] || "$unfold" "$1" "$p" > /dev/null 2>&1
        [ -s "$p" ] || return 1
        echo "$p" ;;
    *) echo "$1" ;;
    esac
}

descent_old=$(descent_of RESOLVE_COMPARE_DESCENT old) || exit 2
descent_new=$(descent_of RESOLVE_COMPARE_DESCENT new) || exit 2

run() {  # build dir, prefix, output dir, descent (the word or empty), mode, flags...
    local build=$1 input=$2 dir=$3 descent=$4
    shift 4
    bench_switches "$build/kelvix" $descent
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && "${switch_env[@]}" timeout "$limit" "$build/kelvix" "$1" "${switch_flags[@]}" "${@:2}" \
        "$input" > out.txt 2> err.txt; echo $? > rc)
    grep -v 'SAT/Total time' "$dir/out.txt" > "$dir/out.cmp"
}

differ=0
same=0
skipped=0
for input in "${inputs[@]}"; do
    prefix=$(prefix_of "$input") || continue
    IFS=, read -r -a flag_sets <<< "${RESOLVE_COMPARE_FLAGS:--R -f,-R -f -r}"
    for flags in "${flag_sets[@]}"; do
        tag=$(basename "$input")_$(echo "$flags" | tr -d ' -')
        run "$work/bin_old" "$prefix" "$work/old_$tag" "$descent_old" $flags
        run "$work/bin_new" "$prefix" "$work/new_$tag" "$descent_new" $flags
        if [ "$(cat "$work/old_$tag/rc")" = 124 ] || [ "$(cat "$work/new_$tag/rc")" = 124 ]; then
            echo "time limit: $input $flags"
            skipped=$((skipped + 1))
            continue
        fi
        bad=""
        cmp -s "$work/old_$tag/rc" "$work/new_$tag/rc" || bad="$bad exit"
        cmp -s "$work/old_$tag/out.cmp" "$work/new_$tag/out.cmp" || bad="$bad stdout"
        for f in kelvix.g kelvix.mci; do
            if [ -f "$work/old_$tag/$f" ] || [ -f "$work/new_$tag/$f" ]; then
                cmp -s "$work/old_$tag/$f" "$work/new_$tag/$f" || bad="$bad $f"
            fi
        done
        if [ -n "$bad" ]; then
            echo "DIFFERS:$bad: $input $flags ($work/old_$tag $work/new_$tag)"
            differ=$((differ + 1))
        else
            same=$((same + 1))
        fi
    done
done
echo "resolve compare: $same same, $differ differing, $skipped past the limit"
[ $differ = 0 ]
