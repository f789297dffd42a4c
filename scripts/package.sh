#!/usr/bin/env bash
# Builds the Debian package marrowfield-quotes_<version>_amd64.deb into
# build-deb/ (CPack's DEB generator over what `cmake --install` puts in place),
# checks it with lintian and the desktop's validators, and prints the
# package's path as its last line. Installs what is missing first.
#   usage: bash scripts/package.sh       then: apt install ./<that path>
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=build-deb

# What building needs (the project's one list), then what packaging and its
# checks need: dpkg-shlibdeps (dpkg-dev) and file for the dependencies,
# lintian, desktop-file-validate and appstreamcli for the checks.
bash scripts/deps.sh
PACKAGES=(dpkg-dev file lintian desktop-file-utils appstream)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian's hardening flags (stack protector, fortified functions, full RELRO,
# immediate binding), as a package built by Debian's own tools gets them.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S . -B "$OUT" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOTES_BUILD_TESTS=OFF \
  -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
cmake --build "$OUT" -j2
# The version is the project's (CMakeLists.txt), which CPack carries.
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$OUT/CPackConfig.cmake")
deb="$ROOT/$OUT/marrowfield-quotes_${version}_$(dpkg --print-architecture).deb"
rm -f "$OUT"/marrowfield-quotes_*.deb
(cd "$OUT" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "package.sh: cpack did not write $deb" >&2; exit 1; }

# The checks: lintian must find no error (its warnings are printed), and the
# desktop entry and metadata as installed must validate without a remark.
echo "== lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" || { echo "package.sh: lintian found errors" >&2; exit 1; }
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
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
echo "$deb"
