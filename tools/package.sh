#!/usr/bin/env bash
# Builds the Debian package from a release build: korvane_VERSION_ARCH.deb in
# build-release/. dpkg-shlibdeps (run by CPack) finds the libraries it needs.
# Usage: tools/package.sh [BUILD_DIR]     (default: build-release)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-release}
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF >/dev/null
cmake --build "$build" -j"${KORVANE_JOBS:-3}"
(cd "$build" && cpack -G DEB)
ls "$build"/korvane_*.deb
