#!/usr/bin/env bash
# Builds the Debian source package (debian/) and its binary packages with
# dpkg-buildpackage into build-deb/: the .dsc with its source tarball, the
# window marrowfield-quotes, the runner marrowfield-quotes-cli, their -dbgsym
# packages and the .changes. Checks them with lintian (no error, no
# warning) and the desktop's validators, and prints the window's package as
# its last line, the runner's beside it. Installs what is missing first:
# Debian 12's build tools and the source package's Build-Depends.
#   usage: bash scripts/package.sh [--twice]
#   then:  sudo apt install ./build-deb/marrowfield-quotes_*.deb ./build-deb/marrowfield-quotes-cli_*.deb
# --twice builds once more in another folder and fails unless every package
# and the source came out byte for byte the same (a reproducible build:
# debhelper takes SOURCE_DATE_EPOCH from debian/changelog).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$ROOT/build-deb
twice=0
case "${1:-}" in
  "") ;;
  --twice) twice=1 ;;
  *) echo "usage: bash scripts/package.sh [--twice]" >&2; exit 2 ;;
esac

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# dpkg-buildpackage and debhelper, then lintian, file, desktop-file-validate
# and appstreamcli for the checks.
TOOLS=(build-essential dpkg-dev debhelper lintian file desktop-file-utils appstream)
missing=()
for p in "${TOOLS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
# The Build-Depends of debian/control, straight from Debian's archive.
if ! dpkg-checkbuilddeps 2>/dev/null; then
  $SUDO apt-get update -qq
  $SUDO apt-get build-dep -y -qq --no-install-recommends ./ >/dev/null
fi

version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)

# Copies the tree as git knows it (tracked and new files, not ignored ones:
# no build folders, no node modules) into DIR/marrowfield-quotes-VERSION and
# builds there; dpkg-buildpackage writes its results into DIR.
build_in() {
  local dir=$1 src="$1/marrowfield-quotes-$version"
  rm -rf "$dir"
  mkdir -p "$src"
  if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$ROOT" ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar -C "$ROOT" --null -T - -cf - | tar -C "$src" -xf -
  else
    tar -C "$ROOT" --exclude='./build*' --exclude=node_modules --exclude=./.git -cf - . | tar -C "$src" -xf -
  fi
  (cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -us -uc) >"$dir/build.log" 2>&1 || {
    tail -n 60 "$dir/build.log"
    echo "package.sh: dpkg-buildpackage failed (whole log: $dir/build.log)" >&2
    exit 1
  }
  rm -rf "$src"
}

echo "== dpkg-buildpackage -us -uc (log: build-deb/build.log)"
build_in "$OUT"
changes="$OUT/marrowfield-quotes_${version}_${arch}.changes"
window="$OUT/marrowfield-quotes_${version}_${arch}.deb"
runner="$OUT/marrowfield-quotes-cli_${version}_${arch}.deb"
for f in "$OUT/marrowfield-quotes_${version}.dsc" "$window" "$runner" \
  "$OUT/marrowfield-quotes-dbgsym_${version}_${arch}.deb" \
  "$OUT/marrowfield-quotes-cli-dbgsym_${version}_${arch}.deb" "$changes"; do
  [ -f "$f" ] || { echo "package.sh: dpkg-buildpackage did not write $f" >&2; exit 1; }
done
(cd "$OUT" && ls -l ./*.dsc ./*.tar.* ./*.deb)

if ((twice)); then
  echo "== the same build again, elsewhere (log: build-deb-again/build.log)"
  build_in "$ROOT/build-deb-again"
  # The .buildinfo and .changes record when and where the build ran; the
  # packages and the source must not.
  sums() { (cd "$1" && sha256sum ./*.dsc ./*.tar.* ./*.deb); }
  if ! diff <(sums "$OUT") <(sums "$ROOT/build-deb-again"); then
    echo "package.sh: the two builds differ" >&2
    exit 1
  fi
  sums "$OUT"
  echo "the two builds are byte-identical"
  rm -rf "$ROOT/build-deb-again"
fi

# lintian over the source and every binary package: an error or a warning
# fails (debian/*lintian-overrides say why any tag is expected); information
# tags are printed.
echo "== lintian"
lintian --fail-on error,warning --tag-display-limit 0 "$changes" || {
  echo "package.sh: lintian found errors or warnings" >&2
  exit 1
}

# The desktop entry and metadata as installed must validate without a remark.
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$window" "$tree"
echo "== desktop-file-validate"
desktop-file-validate "$tree/usr/share/applications/com.marrowfield.quotes.desktop"
echo "== appstreamcli validate --no-net --pedantic"
report=$(appstreamcli validate --no-net --pedantic --no-color \
  "$tree/usr/share/metainfo/com.marrowfield.quotes.metainfo.xml" 2>&1) || { echo "$report"; exit 1; }
echo "$report"
if grep -qE '^[EWP]: ' <<<"$report"; then
  echo "package.sh: the AppStream metadata draws remarks" >&2
  exit 1
fi
echo "$runner"
echo "$window"
