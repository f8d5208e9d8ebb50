#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kelvory (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORY_BUILD_TESTS=OFF
# Ninja starts more jobs than there are cores; a small machine runs out of memory.
cmake --build build/release -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: built. Kelvory's window needs a graphical session (neither DISPLAY nor" \
         "WAYLAND_DISPLAY is set); the command-line exporter is $PWD/build/release/tools/kelvory-csv" >&2
    exit 1
fi
exec build/release/src/kelvory
