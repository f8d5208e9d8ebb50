#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix, as a distribution's package does, and checks
# what a desktop and a terminal meet there: the exact tree, the menu entry and the
# metadata against their validators, the icons' sizes, the manual pages as man renders
# them, and the installed kelvory-csv, on the installed sample too.
# Usage: install-tree.sh BUILD-DIR
set -u
build=$1
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1
check "cmake --install succeeds" test $? -eq 0

# Every file the package installs, and nothing else.
cat >"$scratch/expected" <<'TREE'
bin/kelvory
bin/kelvory-csv
bin/kelvory-listen
share/applications/org.kelvory.Kelvory.desktop
share/doc/kelvory/changelog.gz
share/doc/kelvory/copyright
share/icons/hicolor/128x128/apps/org.kelvory.Kelvory.png
share/icons/hicolor/256x256/apps/org.kelvory.Kelvory.png
share/icons/hicolor/48x48/apps/org.kelvory.Kelvory.png
share/icons/hicolor/64x64/apps/org.kelvory.Kelvory.png
share/icons/hicolor/scalable/apps/org.kelvory.Kelvory.svg
share/kelvory/examples/ao7-sample.flac
share/kelvory/examples/ao7-sample.txt
share/man/man1/kelvory-csv.1.gz
share/man/man1/kelvory-listen.1.gz
share/man/man1/kelvory.1.gz
share/metainfo/org.kelvory.Kelvory.metainfo.xml
TREE
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/actual"
check "the installed tree" diff -u "$scratch/expected" "$scratch/actual"

for program in kelvory kelvory-csv kelvory-listen; do
    check "$program is executable" test -x "$prefix/bin/$program"
done

# Each PNG holds the size its folder names (width and height from the IHDR chunk).
png_size() {
    od -An -tu1 -j16 -N8 "$1" |
        awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'
}
for size in 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/org.kelvory.Kelvory.png
    check "the ${size}-pixel icon's size" test "$(png_size "$icon")" = "${size}x${size}"
done

desktop=$prefix/share/applications/org.kelvory.Kelvory.desktop
desktop-file-validate "$desktop" >"$scratch/desktop.log" 2>&1
check "desktop-file-validate passes" test $? -eq 0
# Hints (suggestions, such as pairing HamRadio with Network or Audio) are allowed.
check "desktop-file-validate gives no error or warning" \
    bash -c '! grep -E "(error|warning):" "$1"' _ "$scratch/desktop.log"
check "the menu entry starts kelvory without a file" grep -qx 'Exec=kelvory' "$desktop"
check "the menu entry's icon is the application id" grep -qx 'Icon=org.kelvory.Kelvory' "$desktop"

metainfo=$prefix/share/metainfo/org.kelvory.Kelvory.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$scratch/metainfo.log" 2>&1
check "appstreamcli validate passes" test $? -eq 0
check "the metadata launches the menu entry" \
    grep -q '<launchable type="desktop-id">org.kelvory.Kelvory.desktop</launchable>' "$metainfo"

for page in kelvory kelvory-csv kelvory-listen; do
    MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" \
        >"$scratch/$page.txt" 2>"$scratch/$page.err"
    check "man renders $page(1)" test $? -eq 0
    check "man gives no warnings for $page(1)" test ! -s "$scratch/$page.err"
    check "$page(1) names itself" grep -q "^NAME" "$scratch/$page.txt"
done
check "the changelog is gzip data" gzip -t "$prefix/share/doc/kelvory/changelog.gz"

"$prefix/bin/kelvory-csv" --version >"$scratch/version" 2>&1
check "the installed kelvory-csv runs" test $? -eq 0
check "the installed kelvory-csv tells its version" grep -q '^kelvory-csv [0-9]' "$scratch/version"
# The README's first command: the table of the installed sample recording, which is the
# table of the sample log installed beside it.
examples=$prefix/share/kelvory/examples
"$prefix/bin/kelvory-csv" "$examples/ao7-sample.flac" >"$scratch/sample.csv" 2>"$scratch/sample.err"
check "kelvory-csv decodes the installed sample recording" test $? -eq 0
check "the sample recording gives rows" test "$(grep -c $'\r$' "$scratch/sample.csv")" -gt 1
"$prefix/bin/kelvory-csv" "$examples/ao7-sample.txt" >"$scratch/sample-log.csv"
check "the sample log is what the decoder hears in the sample (else: tools/make-examples.sh)" \
    cmp "$scratch/sample.csv" "$scratch/sample-log.csv"
"$prefix/bin/kelvory-listen" --version >"$scratch/listen-version" 2>&1
check "the installed kelvory-listen runs" test $? -eq 0
check "the installed kelvory-listen tells its version" \
    grep -q '^kelvory-listen [0-9]' "$scratch/listen-version"

if [ "$failed" -ne 0 ]; then
    for log in "$scratch"/*.log "$scratch"/*.err; do
        [ -s "$log" ] && { echo "--- $log"; cat "$log"; }
    done
fi
end_checks
