#!/usr/bin/env bash
# Builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bin=build/host/src/shell/quotes
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found, so the window cannot open here."
  echo "On a machine without a display, run it on a virtual one:"
  echo "  xvfb-run -a -s '-screen 0 1400x900x24' $bin"
  echo "The headless runner works anywhere:  build/host/src/cli/quotes-cli --help"
  exit 1
fi
exec "$bin"
