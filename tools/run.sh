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
    # The build is good; status 1 says only that the window was not started.
    echo "run.sh: the build succeeded, but Kelvory's window needs a graphical session" \
         "(neither DISPLAY nor WAYLAND_DISPLAY is set), so it was not started (status 1)." \
         "Without one, try the command-line programs, for example:" \
         "$PWD/build/release/tools/kelvory-csv examples/ao7-sample.flac" >&2
    exit 1
fi
exec build/release/src/kelvory
