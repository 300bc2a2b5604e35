#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on build/program/.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DKV_TESTS=OFF -DKV_BENCH=OFF
cmake --build build --target vurivozazazu
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the program inside a virtual X server (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/program/vurivozazazu
fi
exec build/program/vurivozazazu
