# Sourced by the timing scripts: the programs of build directory $build
# (kelvix, dorunt, and the unfolder: src/holvar/holvar, or tests/tools/unfold
# in builds from before holvar) and GNU time, or exit 2 naming what is missing.
build=$(cd "$build" && pwd) || exit 2
kelvix=$build/src/driver/kelvix
dorunt=$build/src/compose/dorunt
unfold=$build/src/holvar/holvar
[ -x "$unfold" ] || unfold=$build/tests/tools/unfold
for tool in "$kelvix" "$dorunt" "$unfold"; do
    [ -x "$tool" ] || { echo "missing $tool" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "missing /usr/bin/time (Debian package time)" >&2; exit 2; }
