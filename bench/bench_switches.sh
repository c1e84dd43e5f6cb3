# Sourced by the scripts that run kelvix with its bench switches: descent
# (the bit-by-bit descent of the minimum-cost search of -R and -T instead of
# the core-guided one), solve-times (a line per solve of that search, and
# its outcome) and step-times (the time table of the -R loop).

# bench_switches KELVIX NAME...: sets the array switch_env to the command
# that goes before the binary and switch_flags to the words that go after
# its mode, so that the binary KELVIX runs with the switches NAME and no
# other: --resolve-NAME each or, for a build from before those flags, the
# environment variables KX_RESOLVE_DESCENT=1, KX_RESOLVE_SOLVE_TIMES=1 and
# KX_RESOLVE_STEP_TIMES=1 that it read instead.
bench_switches() {
    local kelvix=$1 name
    shift
    switch_env=(env -u KX_RESOLVE_DESCENT -u KX_RESOLVE_SOLVE_TIMES -u KX_RESOLVE_STEP_TIMES)
    switch_flags=()
    if "$kelvix" -R --resolve-descent 2>&1 | grep -q 'unrecognized option'; then
        for name; do
            name=${name^^}
            switch_env+=("KX_RESOLVE_${name//-/_}=1")
        done
    else
        for name; do
            switch_flags+=("--resolve-$name")
        done
    fi
}

# descent_of VAR SIDE: prints "descent" when the environment variable VAR
# (old, new or both) asks side SIDE (old or new) to run the bit-by-bit
# descent, else nothing; exits 2 on another value.
descent_of() {
    case ${!1:-} in
    both | "$2") echo descent ;;
    old | new | "") echo ;;
    *) echo "$1 is old, new or both" >&2; exit 2 ;;
    esac
}
