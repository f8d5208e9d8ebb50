#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the set-up scripts as a new user meets them, with stand-ins for the system's
# package tools, sudo and cmake: the commands they would run and what they say.
# Usage: setup-scripts.sh SOURCE-DIR
set -u
source_dir=$1
source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A copy of the scripts, so that nothing is built or written in the source tree.
mkdir -p "$scratch/repo/tools"
cp "$source_dir"/tools/install-deps.sh "$source_dir"/tools/run.sh "$scratch/repo/tools/"

# A PATH of stand-ins and the few real tools the scripts use, without sudo unless a case
# adds it. Each stand-in writes its command line to calls.
fake=$scratch/bin
mkdir -p "$fake"
for tool in bash env grep dirname cat nproc; do
    ln -s "$(command -v "$tool")" "$fake/$tool"
done
stand_in() { # name, then the body of the script
    printf '#!%s\necho "%s $*" >>"%s"\n%s\n' "$(command -v bash)" "$1" "$scratch/calls" "$2" \
        >"$fake/$1"
    chmod +x "$fake/$1"
}
stand_in id 'echo "$FAKE_UID"'
stand_in dpkg-query '[ -n "${FAKE_INSTALLED:-}" ] && echo "install ok installed"; true'
stand_in apt-get 'true'
stand_in locale 'echo de_DE.utf8'
stand_in cmake 'true'

run() { # script, then its arguments; the environment comes from the caller
    rm -f "$scratch/calls"
    PATH=$fake CMAKE_BUILD_PARALLEL_LEVEL= bash "$scratch/repo/tools/$1" "${@:2}" >"$scratch/out" 2>"$scratch/err"
}

# Not root, no sudo: one line that names the packages and the command to run as root.
FAKE_UID=1000 run install-deps.sh run
check "without root or sudo, exit 1" test $? -eq 1
check "one line on standard error" test "$(wc -l <"$scratch/err")" -eq 1
check "it names the missing packages" grep -q 'qt6-base-dev' "$scratch/err"
check "it gives the command to run as root" \
    grep -q 'as root, run: apt-get update && apt-get install -y --no-install-recommends g++ ' \
    "$scratch/err"
check "no apt-get was tried" bash -c '! grep -q "^apt-get" "$1"' _ "$scratch/calls"

# Not root, with sudo: the non-interactive front end reaches apt-get through sudo, which
# resets the environment.
stand_in sudo '"$@"'
FAKE_UID=1000 run install-deps.sh test
check "with sudo, exit 0" test $? -eq 0
check "sudo runs env DEBIAN_FRONTEND=noninteractive apt-get install" \
    grep -q '^sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends .*desktop-file-utils appstream man-db' \
    "$scratch/calls"
rm "$fake/sudo"

# As root nothing goes through sudo.
FAKE_UID=0 run install-deps.sh package
check "as root, exit 0" test $? -eq 0
check "as root, apt-get installs the packaging tools" \
    grep -q '^apt-get install -y -qq --no-install-recommends .*dpkg-dev file lintian' "$scratch/calls"

# Every purpose builds the beacon decoder, so every purpose installs its libraries.
for purpose in run test bench package; do
    FAKE_UID=0 run install-deps.sh "$purpose"
    check "$purpose installs libsndfile and FFTW3" \
        grep -q '^apt-get install .* libsndfile1-dev libfftw3-dev' "$scratch/calls"
done

# Nothing missing: nothing installed.
FAKE_UID=1000 FAKE_INSTALLED=1 run install-deps.sh run
check "nothing missing, exit 0" test $? -eq 0
check "nothing missing, no apt-get" bash -c '! grep -q "^apt-get" "$1"' _ "$scratch/calls"

# run.sh without a display: it builds, then says why the window cannot open and where
# the command-line exporter is, instead of Qt's abort.
FAKE_UID=0 FAKE_INSTALLED=1 DISPLAY= WAYLAND_DISPLAY= run run.sh
check "run.sh without a display exits 1" test $? -eq 1
check "run.sh built before" grep -q '^cmake --build build/release' "$scratch/calls"
check "the build's jobs are capped to the cores" \
    grep -q "^cmake --build build/release.* -j $(nproc)\$" "$scratch/calls"
check "run.sh says the window needs a graphical session" \
    grep -q "needs a graphical session" "$scratch/err"
check "run.sh says where kelvory-csv was built" \
    grep -q "$scratch/repo/build/release/tools/kelvory-csv" "$scratch/err"
check "run.sh says the build succeeded and only the window was not started" \
    grep -q "the build succeeded.*was not started" "$scratch/err"

end_checks
