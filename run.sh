#!/usr/bin/env bash
# Installs what is missing, builds, installs the program folder outside the
# build and starts the program there.
#
# The program folder (the executable, ini/ and the year folders with the
# school's data) is ${XDG_DATA_HOME:-~/.local/share}/vurivozazazu: cleaning
# or rebuilding the build folder never touches it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DKV_TESTS=OFF -DKV_BENCH=OFF
cmake --build build --target vurivozazazu
home="${XDG_DATA_HOME:-$HOME/.local/share}/vurivozazazu"
./scripts/install-program.sh build/program "$home"
echo "Program folder: $home"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the program inside a virtual X server (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$home/vurivozazazu"
fi
exec "$home/vurivozazazu"
