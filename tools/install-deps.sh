#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs, from Debian 12's packages, whatever the build and the tests need and this
# machine lacks. Usage: install-deps.sh [run|test|bench|package]
set -euo pipefail

purpose=${1:-run}
# Qt Charts' CMake package needs Qt OpenGL's, which its package does not pull in. The beacon
# decoder reads recordings with libsndfile and takes spectra with FFTW3; every purpose
# builds it.
packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-charts-dev libqt6opengl6-dev
          libgl-dev fonts-liberation2 qt6-qpa-plugins libsndfile1-dev libfftw3-dev
          libpulse-dev)
case "$purpose" in
    # The install checks validate the menu entry, the metadata and the manual pages.
    # sox writes the recordings of the formats libsndfile cannot write (MP3).
    # Listening is tested against a sound server of the test's own, fed by paplay.
    test) packages+=(libgtest-dev locales desktop-file-utils appstream man-db sox libsox-fmt-mp3
                     pulseaudio pulseaudio-utils) ;;
    # The beacon benchmark sets a general CW decoder (multimon-ng, behind a sox band-pass)
    # beside Kelvory's. Live listening is measured in the real window on a virtual display,
    # its menu driven by xdotool, fed through a sound server of the benchmark's own.
    bench) packages+=(libbenchmark-dev bc multimon-ng sox xvfb xdotool pulseaudio
                      pulseaudio-utils) ;;
    # CPack computes the dependencies with dpkg-shlibdeps, which needs file(1).
    package) packages+=(dpkg-dev file lintian) ;;
esac

# Runs a command as root: directly when we are root, else through sudo. Without either,
# says in one line what to run as root, instead of a bare "sudo: command not found".
as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        "$@"
    elif command -v sudo >/dev/null 2>&1; then
        sudo "$@"
    else
        echo "install-deps.sh: not root and no sudo; as root, run: $*" >&2
        return 1
    fi
}

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
        echo "install-deps.sh: missing packages ${missing[*]}; as root, run:" \
             "apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    as_root apt-get update -qq
    # sudo resets the environment, so the front end is set by env on apt-get's side of it.
    as_root env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests show that numbers are read and written the same under a locale whose decimal
# separator is a comma.
if [ "$purpose" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    as_root localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "note: could not generate de_DE.UTF-8"
fi
