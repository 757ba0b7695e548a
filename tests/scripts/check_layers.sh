#!/usr/bin/env bash
# Runs scripts/check-layers on copies of src/: the tree as it is passes, and a
# copy with an include loop planted between two features fails, naming the
# includes of both sides.
# Usage: check_layers.sh <source folder>
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check="$here/../../scripts/check-layers"
src=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

fail() {
    echo "FAIL: $*"
    status=1
}

# Copies src/ and appends each "file:include" to that file of the copy; prints
# what check-layers said and returns its exit status.
run_with() {
    rm -rf "$work/src"
    cp -r "$src" "$work/src"
    local planted
    for planted in "$@"; do
        printf '#include "%s"\n' "${planted#*:}" >>"$work/src/${planted%%:*}"
    done
    bash "$check" "$work/src"
}

if ! out=$(run_with); then
    fail "the tree as it is:"
    echo "$out"
fi

# file to plant in, include, the loop it closes (empty: none), and why.
while IFS='|' read -r file include loop case; do
    out=$(run_with "$file:$include")
    code=$?
    if [ -z "$loop" ]; then
        [ "$code" -eq 0 ] || fail "$case: refused: $out"
        continue
    fi
    [ "$code" -ne 0 ] || fail "$case: passed"
    grep -qxF "$loop include from each other:" <<<"$out" ||
        fail "$case: the loop is not named: $out"
    grep -qF "$work/src/$file: includes $include" <<<"$out" ||
        fail "$case: the planted include is not shown: $out"
    # The other side's includes are listed too.
    [ "$(grep -c ': includes ' <<<"$out")" -ge 2 ] ||
        fail "$case: only one side is shown: $out"
done <<'CASES'
records/RecordFile.cpp|catalogue/CatalogueFile.h|catalogue and records|the record file asks the catalogue
update/updateWindow.cpp|catalogue/Window1.h|catalogue and update|the update window names the Topics window
update/updateWindow.cpp|info/Help.h||one way, from the update check into info
CASES

# Two loops at once are both told, each once.
out=$(run_with "records/Window2.cpp:catalogue/Window1.h" "info/Help.cpp:catalogue/Window1.h")
[ "$(grep -c 'include from each other:' <<<"$out")" -eq 2 ] ||
    fail "two loops: not both told once: $out"

# A loop through three features, which no pair shows, is named with its
# folders and the includes that close it.
out=$(run_with "info/Help.cpp:update/selfTest.h" "update/selfTest.cpp:records/RecordFile.h")
[ $? -ne 0 ] || fail "three-feature loop: passed"
grep -q "include from each other in a loop: .*info" <<<"$out" &&
    grep -qF "$work/src/update/selfTest.cpp: includes records/RecordFile.h" <<<"$out" ||
    fail "three-feature loop: not named: $out"

# A file of one feature including a file of its own folder is no loop.
out=$(run_with "records/Window2.cpp:records/RecordFile.h") || fail "own folder: refused: $out"

[ "$status" -eq 0 ] && echo "check-layers: all cases as expected"
exit "$status"
