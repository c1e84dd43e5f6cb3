#!/bin/bash
# Speed of the resolution loop (kelvix -R -f, and -R -f -r) on the chains of
# N four-phase fetch controllers: per N it composes the chain with dorunt,
# unfolds it, runs kelvix and prints the events, the steps, the time of each
# kind of work of the loop (candidate generation, instance search, cores,
# reduction scoring, choice constraints, cost-term encodings, minimum-cost
# search with its solves, the lock clauses found by the solver, applying,
# re-unfolding, the rest), the minimum-cost
# search's solves (count, per step, seconds, longest, share of the
# process's wall time), the whole-process wall and CPU (user+sys) time, the peak memory and
# the prefix's .mci size; then, per step of the run, whether the step's cost
# was proved minimal or only bounded (with the lower bound), the search's
# solves and propagations, and the seconds of its lock-clause finding and of
# its search. A summary ends the run:
# per flag set, the growth exponent k of the whole-process time
# (time ~ |E|^k) from the smallest to the largest N and between neighbours.
#
#   bench/resolve_speed.sh [-b BUILD] [-n SIZES] [-D] [-t SECONDS] [-g GEN] [-f FLAGS]...
#
#   -b BUILD   build directory with src/driver/kelvix, src/compose/dorunt and
#              src/holvar/holvar or tests/tools/unfold (default build; Release
#              gives the meaningful times)
#   -n SIZES   comma-separated chain lengths (default 1,2,4,8,16)
#   -D         the bit-by-bit descent instead of the core-guided search
#              (kelvix's --resolve-descent)
#   -t SECONDS limit per kelvix run (default 600); a run past it ends the
#              larger sizes of its flag set
#   -g GEN     the family generator with fetch_chain (default
#              shared/bench/gen_families.py in a folder above the repository)
#   -f FLAGS   kelvix flags, repeatable (default "-R -f" and "-R -f -r")
#
# The kinds' times come from kelvix itself (--resolve-step-times, with
# --resolve-solve-times for the steps; see bench_switches.sh); SAT time
# is charged to the kind that solves. Work files go to $RESOLVE_SPEED_DIR
# (default a fresh temporary directory).
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=build
sizes=1,2,4,8,16
limit=600
gen=
flag_sets=()
descent=
while getopts "b:n:t:g:f:D" opt; do
    case $opt in
    b) build=$OPTARG ;;
    n) sizes=$OPTARG ;;
    t) limit=$OPTARG ;;
    g) gen=$OPTARG ;;
    f) flag_sets+=("$OPTARG") ;;
    D) descent=descent ;;
    *) sed -n '2,30p' "$0"; exit 2 ;;
    esac
done
[ ${#flag_sets[@]} -eq 0 ] && flag_sets=("-R -f" "-R -f -r")
. "$here/bench_tools.sh"
. "$here/bench_switches.sh"
bench_switches "$kelvix" step-times solve-times $descent
if [ -z "$gen" ]; then
    for d in "$here/../.." "$here/../../.." "$here/../../../.."; do
        [ -f "$d/shared/bench/gen_families.py" ] && { gen=$d/shared/bench/gen_families.py; break; }
    done
fi
[ -f "$gen" ] || { echo "missing the generator $gen (-g)" >&2; exit 2; }
work=${RESOLVE_SPEED_DIR:-$(mktemp -d)}
mkdir -p "$work"
kinds="candidates instances cores reductions constraints cost_terms min_cost clauses apply reunfold other"

summary=$work/summary
: > "$summary"
header() {
    printf '%-9s %4s %6s %5s' flags N events steps
    for k in $kinds; do printf ' %9.9s' "$k"; done
    printf ' %7s %6s %8s %8s %5s %9s %9s %8s %7s %s\n' solves /step solve_s longest sat% process_s cpu_s peak_MB mci_KB status
}
header
for flags in "${flag_sets[@]}"; do
    tag=$(echo "$flags" | tr -d ' ')
    for n in ${sizes//,/ }; do
        stem=$work/fetch_chain$n
        if [ ! -s "$stem.mci" ]; then
            python3 "$gen" fetch_chain "$n" "$stem.dir" > /dev/null || exit 2
            "$dorunt" @"$stem.dir/list" > "$stem.g" || exit 2
            # The legacy format's warning makes the status 1.
            "$unfold" "$stem.g" "$stem.mci" > /dev/null 2>&1
            [ -s "$stem.mci" ] || { echo "unfolding $stem.g failed" >&2; continue; }
        fi
        run=$work/run_${tag}_$n
        rm -rf "$run" && mkdir -p "$run" && cd "$run" || exit 2
        read -r -a words <<< "$flags"
        "${switch_env[@]}" timeout "$limit" /usr/bin/time -f '%e %U %S %M' -o times \
            "$kelvix" "${words[0]}" "${switch_flags[@]}" "${words[@]:1}" "$stem.mci" > out 2> err
        status=$?
        read -r elapsed user sys peak < <(tail -1 times 2> /dev/null)
        cpu=$(awk -v u="${user:-0}" -v s="${sys:-0}" 'BEGIN {printf "%.2f", u + s}')
        events=$(sed -n 's/.*|E|=\([0-9]*\).*/\1/p' out | head -1)
        steps=$(sed -n 's/^resolve steps //p' err)
        printf '%-9s %4s %6s %5s' "$tag" "$n" "${events:--}" "${steps:--}"
        for k in $kinds; do
            v=$(sed -n "s/^resolve time $k //p" err)
            printf ' %9s' "${v:--}"
        done
        solves=$(sed -n 's/^resolve solves //p' err)
        solve_s=$(sed -n 's/^resolve solve_seconds //p' err)
        longest=$(sed -n 's/^resolve longest_solve //p' err)
        share=$(awk -v a="${solve_s:-}" -v b="${elapsed:-0}" 'BEGIN {if (a == "" || b <= 0) print "-"; else printf "%.0f", 100 * a / b}')
        per_step=$(awk -v a="${solves:-}" -v b="${steps:-0}" 'BEGIN {if (a == "" || b <= 0) print "-"; else printf "%.1f", a / b}')
        printf ' %7s %6s %8s %8s %5s' "${solves:--}" "$per_step" "${solve_s:--}" "${longest:--}" "$share"
        mci=$(awk -v b="$(stat -c %s "$stem.mci")" 'BEGIN {printf "%.1f", b / 1024}')
        verdict=$(grep -E "^(all conflicts resolved|cannot make further progress)" out | tail -1 | cut -c1-30)
        [ "$status" = 124 ] && verdict="timeout after ${limit}s"
        printf ' %9s %9s %8s %7s %s\n' "${elapsed:--}" "$cpu" "$(awk -v k="${peak:-0}" 'BEGIN {printf "%.1f", k / 1024}')" \
            "$mci" "$verdict"
        # One line per step from the search reports.
        awk -v tag="$tag" -v n="$n" '
            $1 == "resolve" && $2 == "search" && $4 == "lock_clauses" { clauses[$3] = $(NF - 1) }
            $1 == "resolve" && $2 == "search" && ($4 == "proved" || $4 == "bounded" || $4 == "failed") {
                printf "  %s N=%s step %s: %s cost %s lower bound %s, %s solves, %s propagations, clauses %s s, search %s s\n",
                    tag, n, $3, $4, $6, $8, $10, $12, ($3 in clauses ? clauses[$3] : "0"), $13 }' err
        [ "$status" = 124 ] && break
        [ -n "$events" ] && [ -n "${elapsed:-}" ] && echo "$tag $events $elapsed $cpu" >> "$summary"
    done
done

# times under 10 ms are start-up noise
for column in 3 4; do
    echo
    [ $column = 3 ] && what=whole-process || what=CPU
    echo "growth of the $what time, time ~ |E|^k (first -> last size, then each neighbouring pair)"
    awk -v c=$column '
        { key = $1; if (!(key in count)) order[++keys] = key
          i = ++count[key]; ev[key, i] = $2; t[key, i] = ($c < 0.01 ? 0.01 : $c) }
        function k(a, b) { return ev[a] == ev[b] ? "-" : sprintf("%.2f", log(t[b] / t[a]) / log(ev[b] / ev[a])) }
        END {
            for (j = 1; j <= keys; j++) {
                key = order[j]; n = count[key]
                if (n < 2) continue
                line = sprintf("%-9s %6d -> %6d events  k=%s  (", key, ev[key, 1], ev[key, n], k(key SUBSEP 1, key SUBSEP n))
                for (i = 2; i <= n; i++) line = line (i > 2 ? " " : "") k(key SUBSEP (i - 1), key SUBSEP i)
                print line ")"
            }
        }' "$summary"
done
