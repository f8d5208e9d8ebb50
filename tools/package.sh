#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package (installing what is missing) from a release build with
# Debian's hardening flags, checks it with lintian, and leaves it in build/package/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh package

# The compiler and linker flags Debian builds its own packages with; CMake reads
# CXXFLAGS and LDFLAGS but not CPPFLAGS, which carries _FORTIFY_SOURCE.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
export CXXFLAGS="$CPPFLAGS $CXXFLAGS"

rm -f build/package/kelvory_*.deb
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVORY_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr
# Ninja starts more jobs than there are cores; a small machine runs out of memory.
cmake --build build/package -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
(cd build/package && cpack)

deb=$(ls build/package/kelvory_*.deb)
echo "Checking $deb with lintian"
lintian --info --display-info --fail-on error,warning "$deb"
echo "Built $deb"
