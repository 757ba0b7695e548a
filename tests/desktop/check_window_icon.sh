#!/usr/bin/env bash
# Starts the real program on a private X server and reads the icon that its
# windows hand the window manager: it must come from the compiled-in PNGs, at
# the small and the large sizes, and show a picture rather than nothing.
# Exits 77 (skipped) when Xvfb or the X tools are not installed.
# Usage: check_window_icon.sh <tavix program>
set -uo pipefail
program=$1

for tool in Xvfb xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/setup installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
server=""
program_pid=""
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# -displayfd lets the server take the first free display itself, so runs that
# start at the same moment never share one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/server.log" &
server=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    cat "$work/server.log"
    echo "FAIL: Xvfb did not start"
    exit 1
fi
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
# On a busy machine the server may name its display a moment before it
# takes connections; the program is started once it does.
for _ in $(seq 100); do
    xprop -root >/dev/null 2>&1 && break
    sleep 0.1
done

QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
program_pid=$!
windows=""
for _ in $(seq 100); do
    windows=$(xdotool search --onlyvisible --pid "$program_pid" 2>/dev/null)
    [ -n "$windows" ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$windows" ]; then
    cat "$work/program.log"
    echo "FAIL: the program showed no window"
    exit 1
fi

status=0
for window in $windows; do
    # The icon is set right after the window's first paint.
    for _ in $(seq 50); do
        report=$(xprop -id "$window" WM_NAME _NET_WM_ICON)
        grep -qF "Icon (" <<<"$report" && break
        sleep 0.1
    done
    name=$(sed -n 's/^WM_NAME([A-Z_]*) = //p' <<<"$report")
    for size in 16 32 48 64 128; do
        grep -qF "Icon ($size x $size):" <<<"$report" ||
            { echo "FAIL: window $name has no $size x $size icon"; status=1; }
    done
    # xprop draws each icon as text art: the 16 x 16 one must have ink in
    # most of its rows, not be a transparent square.
    inked=$(awk '/Icon \(16 x 16\):/ { on = 1; next } /Icon \(/ { on = 0 }
                 on && /[░▒▓█]/ { n++ } END { print n + 0 }' <<<"$report")
    [ "$inked" -ge 12 ] ||
        { echo "FAIL: window $name's 16 x 16 icon is nearly empty ($inked rows drawn)"; status=1; }
done

[ $status -eq 0 ] && echo "PASS: $(wc -w <<<"$windows") window(s) carry the Tavix icon"
exit $status
