#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder and
# checks what a user's package manager would see: the files and where they
# land, the control fields, dependencies computed from the binary, and a
# desktop entry whose program and icon really are in the package.
# Exits 77 (skipped) when the Debian packaging tools are not installed.
# Usage: check_package.sh <build dir> <version> <web site> <e-mail> <app id> <icon sizes...>
set -uo pipefail
build=$1 version=$2 website=$3 email=$4 appid=$5
shift 5
sizes=("$@")

for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/setup installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    fail "cpack did not build the package"
    exit 1
fi
deb="$work/tavix_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
    ls "$work"
    fail "no package named $(basename "$deb")"
    exit 1
fi

# Contents: everything under /usr, the program executable by all.
contents=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c cannot read the package"
listed() { awk '{ print $1, $6 }' <<<"$contents"; }
expected=(
    "-rwxr-xr-x ./usr/bin/tavix"
    "-rw-r--r-- ./usr/share/applications/$appid.desktop"
    "-rw-r--r-- ./usr/share/metainfo/$appid.metainfo.xml"
    "-rw-r--r-- ./usr/share/icons/hicolor/scalable/apps/tavix.svg"
)
for size in "${sizes[@]}"; do
    expected+=("-rw-r--r-- ./usr/share/icons/hicolor/${size}x${size}/apps/tavix.png")
done
for entry in "${expected[@]}"; do
    listed | grep -qxF -- "$entry" || fail "package lacks '$entry'"
done
outside=$(listed | awk '$2 != "./" && $2 !~ /^\.\/usr\// { print $2 }')
[ -z "$outside" ] || fail "files outside /usr: $outside"
listed | awk '$2 ~ /^\.\/usr\/local\// { exit 1 }' || fail "files under /usr/local"
awk '{ print $2 }' <<<"$contents" | grep -qvxF root/root && fail "files not owned by root"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tavix ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
[ "$(field Homepage)" = "$website" ] || fail "Homepage is '$(field Homepage)', expected $website"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[[ "$(field Maintainer)" == *"<$email>"* ]] || fail "Maintainer '$(field Maintainer)' lacks <$email>"
description=$(field Description)
[ "$(wc -l <<<"$description")" -ge 3 ] || fail "Description has no long text: $description"
awk 'length > 80 { exit 1 }' <<<"$description" || fail "Description has lines over 80 characters"

# Dependencies: every Qt library the program links must be named, with a
# version, so apt pulls them in on a machine that has never seen Qt.
depends=$(field Depends)
needed=$(readelf -d "$build/src/tavix" | sed -n 's/.*Shared library: \[libQt6\([A-Za-z]*\)\.so\.6\].*/\1/p')
for module in Core Gui Widgets; do
    grep -qxF "$module" <<<"$needed" || fail "the program does not link Qt6$module"
done
for module in $needed; do
    package="libqt6${module,,}6"
    [[ ", $depends," == *", $package (>= "* ]] ||
        fail "Depends lacks '$package (>= ...)' for libQt6$module.so.6: $depends"
done
[[ ", $depends," == *", libc6 (>= "* ]] || fail "Depends lacks libc6: $depends"

# The unpacked tree: a stripped program, an entry that starts it and an icon
# the entry's Icon= finds at every size the menus ask for.
root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x cannot unpack the package"
[[ "$(file -b "$root/usr/bin/tavix")" == *ELF*", stripped"* ]] || fail "usr/bin/tavix is not a stripped ELF program"
entry="$root/usr/share/applications/$appid.desktop"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not in /usr/bin of the package"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon for Icon=$icon"
for size in "${sizes[@]}"; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png"
    [[ "$(file -b "$png")" == "PNG image data, $size x $size, "* ]] ||
        fail "$png is not a $size x $size PNG: $(file -b "$png")"
done
if command -v appstreamcli >/dev/null; then
    out=$(appstreamcli validate-tree --no-net --strict "$root" 2>&1) ||
        fail "appstreamcli validate-tree: $out"
fi

[ $status -eq 0 ] && echo "PASS: $(basename "$deb") holds the program, its entry, icons and metainfo; Depends: $depends"
exit $status
