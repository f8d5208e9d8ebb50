#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Kelvory (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORY_BUILD_TESTS=OFF
cmake --build build/release --target kelvory kelvory-csv
exec build/release/src/kelvory
