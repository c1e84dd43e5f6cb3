#!/usr/bin/env bash
# Runs two kelvix builds over a table of command lines (every mode on every
# input of tests/data, every option with valid and invalid values, help,
# unknown modes and options) and prints each line whose standard output
# (less the time lines), standard error, exit status or written file differ.
# Usage: bench/option_compare.sh OLD_KELVIX NEW_KELVIX [SECONDS_PER_RUN]
set -uo pipefail
# The runs start in a scratch folder: relative program names are made absolute.
old=$(realpath "$1") new=$(realpath "$2")
limit=${3:-20}
data=$(cd "$(dirname "$0")/../tests/data" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/option_compare_XXXXXX")
trap 'rm -rf "$work"' EXIT
lib=$data/genlib/example.genlib

# One run: stdout without the time lines, stderr, status, the written file.
run() {
    local program=$1 tag=$2
    shift 2
    local out=$work/$tag
    rm -f "$out.file"
    (cd "$work" && timeout "$limit" "$program" "${@//@OUT@/$out.file}" \
        >"$out.out" 2>"$out.err" </dev/null)
    echo $? >"$out.rc"
    sed -i '/time: /d' "$out.out"
    [ -f "$out.file" ] && sed -i '/time/d' "$out.file"
}

lines=0
differ=0
compare() {
    lines=$((lines + 1))
    run "$old" old "$@"
    run "$new" new "$@"
    local part
    for part in out err rc file; do
        if [ -f "$work/old.$part" ] || [ -f "$work/new.$part" ]; then
            if ! cmp -s "$work/old.$part" "$work/new.$part"; then
                echo "DIFFER ($part): kelvix $*"
                differ=$((differ + 1))
                return
            fi
        fi
    done
}

# Help, bad modes, bad and misplaced options.
compare
compare -h
compare -h -D x.pnml
compare -D -h x.pnml
for mode in -x -d -Fx -DD -fs "" -; do compare "$mode" x.pnml; done
compare -D
compare -F x.pnml
compare -Fs x.pnml
compare -C x.pnml out.txt -v1
compare -C x.pnml out.txt more
compare -T -d missing.genlib "$data/synth/fx_c.pnml"
modes=(-D -F -Fs -U -C -N -E -G -S -R -T)
options=(-! -!x -\$0 -\$1 -\$2 -\$ -+ -+x -@ -@x -a -a0 -a5 -a-1 -a-2 "-a 3" -a2147483647
    -a2147483648 -a5x -b -bx -cs -cl -cx -ccsc=1 -cusc=#s -cdel= -ctrig=2 -cseq=1 -cconc=3
    -clock=4 -ccsc -f -fx -g -g! -g!2 -g3 -g!! -g-1 -g2147483648 -l+ -l- -l -l0 -m0 -m1 -m2
    -m3 -m -m12 -p0 -p1 -p2 -p3 -p -r -rx -s -s1 -t -tx -v0 -v9 -v -vv -v10 -w0 -w3 -w4 -x -y
    -z -~ -- -)
for mode in "${modes[@]}"; do
    for option in "${options[@]}"; do compare "$mode" "$option" x.pnml; done
    compare "$mode" -d "$lib" x.pnml
    compare "$mode" -d
    compare "$mode" -d x
    compare "$mode" -a1 -f x.pnml
    compare "$mode" -f -a1 x.pnml
    compare "$mode" -a0 -f x.pnml
done

# Every mode on every input, with the data the mode needs: the fixtures, and
# their .g files and a few generated families unfolded by the old build's
# unfolder into the legacy format.
mapfile -t inputs < <(find "$data" \( -name '*.pnml' -o -name '*.pnml.gz' -o -name '*.mci' \
    -o -name '*.mp' \) | sort)
unfold=$(dirname "$old")/../../tests/tools/unfold
families=$(dirname "$0")/gen_families.py
for g in $(find "$data" -name '*.g' | sort); do
    m=$work/$(basename "$(dirname "$g")")_$(basename "$g" .g).mci
    "$unfold" --legacy-ok "$g" "$m" >/dev/null 2>&1 && inputs+=("$m")
done
for family in "muller 3" "muller 5" "par_handshakes 3" "phil 3" "par_toggle 3"; do
    m=$work/${family/ /}.mci
    python3 "$families" $family >"$work/family.g" &&
        "$unfold" --legacy-ok "$work/family.g" "$m" >/dev/null 2>&1 && inputs+=("$m")
done
for input in "${inputs[@]}"; do
    for mode in "${modes[@]}"; do
        case $mode in
            -F | -Fs) compare "$mode" -d "true" "$input" ;;
            -T) compare "$mode" -d "$lib" "$input" @OUT@ ;;
            *) compare "$mode" "$input" @OUT@ ;;
        esac
    done
done
echo "$lines command lines, $differ differ"
[ "$differ" -eq 0 ]
