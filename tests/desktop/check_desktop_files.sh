#!/usr/bin/env bash
# Runs the desktop-entry and AppStream validators on the files that get
# installed. Any finding fails, hints included: they are ours to fix.
# Exits 77 (skipped) when a validator is not installed.
# Usage: check_desktop_files.sh <desktop file> <metainfo file>
set -uo pipefail
desktop=$1
metainfo=$2

for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/setup installs it)"
        exit 77
    fi
done

status=0
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [ -n "$out" ]; then
    echo "FAIL: desktop-file-validate $desktop:"
    echo "$out"
    status=1
fi
if ! out=$(appstreamcli validate --no-net --strict --explain "$metainfo" 2>&1); then
    echo "FAIL: appstreamcli validate $metainfo:"
    echo "$out"
    status=1
fi

# The metainfo must point at the desktop entry by its installed name, and
# both must name the same icon, or software centres show no icon.
desktop_id=$(basename "$desktop")
if ! grep -q "<launchable type=\"desktop-id\">$desktop_id</launchable>" "$metainfo"; then
    echo "FAIL: $metainfo does not launch $desktop_id"
    status=1
fi
icon=$(sed -n 's/^Icon=//p' "$desktop")
if ! grep -q "<icon type=\"stock\">$icon</icon>" "$metainfo"; then
    echo "FAIL: the metainfo's stock icon differs from the desktop entry's Icon=$icon"
    status=1
fi

[ $status -eq 0 ] && echo "PASS: $desktop_id and $(basename "$metainfo") validate"
exit $status
