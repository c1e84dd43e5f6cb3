# Sourced by the comparison scripts. descent_of VAR SIDE: prints 1 when the
# environment variable VAR (old, new or both) asks side SIDE (old or new) to
# run the bit-by-bit descent (KX_RESOLVE_DESCENT=1), else nothing; exits 2
# on another value.
descent_of() {
    case ${!1:-} in
    both | "$2") echo 1 ;;
    old | new | "") echo ;;
    *) echo "$1 is old, new or both" >&2; exit 2 ;;
    esac
}
