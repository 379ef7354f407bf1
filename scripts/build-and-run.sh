#!/usr/bin/env bash
# Installs what is missing, builds into build/ and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target kestrova kestrova-cli
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Kestrova is built (build/kestrova), but there is no display to show it on." >&2
  echo "Start it from a desktop session, or try: xvfb-run -a build/kestrova" >&2
  exit 1
fi
exec build/kestrova
