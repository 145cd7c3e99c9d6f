#!/usr/bin/env bash
# Builds Korvane (installing missing Debian packages first) and starts it.
# Without a display it still does the main job: it runs headless on a
# virtual serial port and prints every sentence it sends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_TESTS=OFF >/dev/null
cmake --build "$root/build-release" --target korvane
korvane="$root/build-release/app/korvane"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$korvane" "$@"
fi
echo "No display found: running Korvane headless on a virtual serial port."
echo "Point a consumer (gpsd, a chart plotter) at the port path below; Ctrl+C ends."
exec "$korvane" --headless --virtual --echo "$@"
