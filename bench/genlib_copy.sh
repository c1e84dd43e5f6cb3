# Sourced by the synthesis scripts. genlib_copy LIB DIR: copies the GENLIB
# file LIB into DIR, LIB of the form FILE+buf with a buffer cell added, and
# prints the copy's path; exits 2 when FILE cannot be read.
genlib_copy() {
    local file=${1%+buf}
    local copy
    copy=$2/$(basename "$1").genlib
    [ -r "$file" ] || { echo "cannot read $file" >&2; exit 2; }
    cp "$file" "$copy"
    [ "$file" != "$1" ] && printf '\nGATE "buf" 1 O=a;\nPIN * NONINV 1 999 1 0 1 0\n' >> "$copy"
    echo "$copy"
}
