#!/usr/bin/env bash
# Installs what building, running and testing need on a Debian 12 machine.
# Safe to repeat: does nothing when everything is already there.
set -euo pipefail

PACKAGES=(
  # build
  g++ cmake ninja-build pkg-config
  libsqlite3-dev nlohmann-json3-dev libbrotli-dev
  libwebkit2gtk-4.1-dev libpoppler-glib-dev
  # unit tests; clang and its runtime for the sanitizer build and fuzzing
  libgtest-dev clang libclang-rt-14-dev
  # the C and C++ style check (scripts/check-format.sh)
  clang-format
  # end-to-end tests: display, driver, the tools the tests call
  # (sqlite3, xdotool, xprop, python3, pdftotext & co., ImageMagick's import);
  # xauth for xvfb-run
  webkit2gtk-driver xvfb xauth sqlite3 xdotool x11-utils python3 poppler-utils imagemagick
  # a session bus of its own for the one-window test
  dbus-daemon
  # GNOME's settings schemas: the looks tests set the desktop's dark,
  # high-contrast and text-size keys the way GNOME stores them
  gsettings-desktop-schemas
  # chattr, to make a database unwritable under the running program
  e2fsprogs
  # the desktop entry's and the AppStream metadata's validators
  desktop-file-utils appstream
  # fonts the page draws with
  fonts-noto-color-emoji fonts-dejavu-core
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js and npm for the end-to-end tests' WebDriver client: Debian's own
# (node 18) unless the machine already has them from any source.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
