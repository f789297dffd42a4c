#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests of the
# core and the end-to-end tests of the real program under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
(cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error)
ctest --test-dir build --output-on-failure
