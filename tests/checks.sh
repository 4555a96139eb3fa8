# SPDX-License-Identifier: MIT
# Sourced by the shell tests: strict mode, the C locale (so that bash writes
# $EPOCHREALTIME and awk reads numbers with a decimal point, whatever the
# machine's language), a temporary folder in work that goes at exit, failures
# counted by fail and ended by die, and picture comparisons.
# A test that must do more at exit, before the folder goes, adds a command to
# at_exit; exit_status then holds the status the test ends with.

set -euo pipefail
export LC_ALL=C

work=$(mktemp -d)
failures=0
at_exit=()

finish() {
    exit_status=$?
    local command
    for command in "${at_exit[@]}"; do
        "$command"
    done
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
die() {
    echo "FAIL: $*" >&2
    exit 1
}

# Prints how many pixels differ between two pictures or animations (either may
# end in a region, FILE[WxH+X+Y]); fails, saying why, when they cannot be compared.
differing() { "${TAMBERLOW_COUNT_DIFFERING_PIXELS:?must name the count-differing-pixels tool, as CTest sets it}" "$1" "$2"; }
# Whether two pictures are the same pixel for pixel; not when they cannot be compared.
same_pictures() { [ "$(differing "$1" "$2")" = 0 ]; }
# Whether two pictures differ. Pictures that cannot be compared end the test:
# they must not pass for a changed scene.
pictures_differ() {
    local count
    count=$(differing "$1" "$2") || die "cannot compare $1 with $2"
    [ "$count" != 0 ]
}
