#!/usr/bin/env bash
# Installs what building, running and testing need on a Debian 12 machine.
# Safe to repeat: does nothing when everything is already there.
set -euo pipefail

PACKAGES=(
  # build
  g++ cmake ninja-build pkg-config
  libsqlite3-dev nlohmann-json3-dev libbrotli-dev brotli
  libwebkit2gtk-4.1-dev libpoppler-glib-dev
  # tests, benchmarks, fuzzing
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev sqlite3
  webkit2gtk-driver xvfb xauth xdotool x11-utils python3 poppler-utils dbus-x11 at-spi2-core
  # fonts the page draws with
  fonts-noto-color-emoji fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node.js for the end-to-end tests' WebDriver client; a machine that already
# has one (any source) keeps it.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi
