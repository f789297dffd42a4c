#!/usr/bin/env bash
# Checks the Debian package the way a user meets it, on a disposable Debian 12
# system (run as root; it installs and removes packages and adds a user), for
# example a brand-new root made with debootstrap or mmdebstrap:
#   1. builds the package with scripts/package.sh;
#   2. takes away everything the build installed, so the machine is as bare as
#      before, and installs the package with apt-get, which must pull every
#      library the programs need;
#   3. as a new user with a new home, starts marrowfield-quotes under Xvfb and
#      waits for ~/.local/share/com.marrowfield.quotes/quotes.db;
#      `marrowfield-quotes-cli list_quotes` must print [];
#      `man marrowfield-quotes-cli` must show the manual page;
#   4. apt-get remove, then apt-get purge: the programs go, the user's data
#      folder stays as it was.
# Prints PASS/FAIL per check and exits 1 when any failed.
#   usage: bash scripts/package-check.sh [PACKAGE.deb]
# Given a package file, it skips steps 1 and 2 and installs that file (for a
# bare system the package was copied into).
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "package-check.sh: run it as root on a disposable system" >&2; exit 2; }
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
start=$SECONDS
step() { printf '\n==== %s  (%ds so far)\n' "$*" $((SECONDS - start)); }

failures=0
check() {  # check NAME COMMAND...
  if "${@:2}"; then
    echo "PASS  $1"
  else
    echo "FAIL  $1"
    failures=$((failures + 1))
  fi
}

if [ $# -gt 0 ]; then
  deb=$(realpath "$1")
else
  step "packages before the build"
  before=$(mktemp)
  dpkg-query -W -f='${Package}\n' | sort >"$before"

  step "build the package (scripts/package.sh)"
  bash scripts/package.sh | tee /tmp/package.log
  deb=$(tail -n 1 /tmp/package.log)
  cp "$deb" /tmp/
  deb=/tmp/$(basename "$deb")

  # Everything the build brought is marked as brought in for others, so apt
  # takes away all of it that nothing from before needs.
  step "take away what the build installed"
  mapfile -t added < <(dpkg-query -W -f='${Package}\n' | sort | comm -13 "$before" -)
  echo "${#added[@]} packages to take away"
  apt-mark auto "${added[@]}" >/dev/null
  apt-get autoremove --purge -y -qq >/dev/null
  mapfile -t kept < <(dpkg-query -W -f='${Package}\n' | sort | comm -13 "$before" -)
  echo "kept, as the system needs them: ${kept[*]:-none}"
fi

# The package's own dependencies must be missing before the install and come
# with it, or the check proves nothing about them.
mapfile -t depends < <(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//')
absent() { for p in "${depends[@]}"; do dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"; done; }
echo "libraries the package depends on and the system lacks: $(absent | tr '\n' ' ')"
missing_before=$(absent | wc -l)

step "apt-get install $deb"
apt-get update -qq
apt-get install -y -q --no-install-recommends "$deb" | tee /tmp/install.log | grep -E '^(Need to get|[0-9]+ upgraded)' || true
check "apt-get brought every library the package depends on ($missing_before were missing)" \
  test -z "$(absent)"
check "the package is installed" \
  bash -c "dpkg-query -W -f='\${Status}' marrowfield-quotes | grep -q 'install ok installed'"
for bin in /usr/bin/marrowfield-quotes /usr/bin/marrowfield-quotes-cli; do
  check "$bin finds every library it needs" bash -c "ldd $bin >/tmp/ldd.txt && ! grep -q 'not found' /tmp/ldd.txt"
done
check "the desktop entry, metadata, icons, manual pages, copyright and changelog are installed" \
  test -f /usr/share/applications/com.marrowfield.quotes.desktop -a \
       -f /usr/share/metainfo/com.marrowfield.quotes.metainfo.xml -a \
       -f /usr/share/icons/hicolor/256x256/apps/com.marrowfield.quotes.png -a \
       -f /usr/share/man/man1/marrowfield-quotes.1.gz -a \
       -f /usr/share/man/man1/marrowfield-quotes-cli.1.gz -a \
       -f /usr/share/doc/marrowfield-quotes/copyright -a \
       -f /usr/share/doc/marrowfield-quotes/changelog.gz

step "a new user starts the window under Xvfb"
# The virtual display and the manual-page reader are the check's own tools,
# installed only after the package showed what it pulls by itself.
apt-get install -y -qq --no-install-recommends xvfb xauth man-db >/dev/null
user=quotes-check-$$
useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
data="$home/.local/share/com.marrowfield.quotes"
as_user() { runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
check "the new home has no data folder yet" test ! -e "$data"
setsid runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 \
  xvfb-run -a -s '-screen 0 1400x900x24' marrowfield-quotes >/tmp/window.log 2>&1 &
window=$!
for _ in $(seq 120); do
  [ -s "$data/quotes.db" ] && break
  kill -0 "$window" 2>/dev/null || break
  sleep 0.5
done
sleep 3  # still running a moment later: it did start, not fail after creating the file
check "marrowfield-quotes is running" kill -0 "$window"
check "it created ~/.local/share/com.marrowfield.quotes/quotes.db" test -s "$data/quotes.db"
kill -- -"$window" 2>/dev/null || true
wait "$window" 2>/dev/null || true
echo "-- its output:"; cat /tmp/window.log

listed=$(as_user marrowfield-quotes-cli list_quotes 2>&1) || true
check "marrowfield-quotes-cli list_quotes prints [] (got: $listed)" test "$listed" = "[]"
version=$(dpkg-query -W -f='${Version}' marrowfield-quotes)
check "marrowfield-quotes-cli --version names the package's version ($version)" \
  bash -c "marrowfield-quotes-cli --version | grep -qx '.* $version'"
check "man marrowfield-quotes-cli shows its manual page" \
  bash -c "MANPAGER=cat man marrowfield-quotes-cli 2>/dev/null | grep -q 'MARROWFIELD-QUOTES-CLI(1)'"

snapshot() { (cd "$home" && find .local/share/com.marrowfield.quotes -printf '%p %s %m %u\n' | sort && sha256sum .local/share/com.marrowfield.quotes/*); }
kept=$(snapshot)

step "apt-get remove, then purge"
apt-get remove -y -qq marrowfield-quotes >/dev/null
check "remove: the programs are gone" test ! -e /usr/bin/marrowfield-quotes -a ! -e /usr/bin/marrowfield-quotes-cli
check "remove: the user's data folder is untouched" test "$(snapshot)" = "$kept"
# A package without configuration files leaves nothing behind on removal,
# so apt no longer knows it and dpkg does the purge.
state=$(dpkg-query -W -f='${db:Status-Status}' marrowfield-quotes 2>/dev/null || true)
echo "after the removal the package's state is: ${state:-unknown to dpkg}"
if [ "$state" = config-files ]; then apt-get purge -y -qq marrowfield-quotes >/dev/null; else dpkg --purge marrowfield-quotes; fi
check "purge: the package is gone" bash -c "! dpkg-query -W -f='\${Status}' marrowfield-quotes 2>/dev/null | grep -q installed"
check "purge: nothing of it is left in /usr" \
  test ! -e /usr/share/doc/marrowfield-quotes -a ! -e /usr/share/applications/com.marrowfield.quotes.desktop
check "purge: the user's data folder is untouched" test "$(snapshot)" = "$kept"

step "apt-get install again, then apt-get purge straight away"
apt-get install -y -qq --no-install-recommends "$deb" >/dev/null
check "installed again" test -x /usr/bin/marrowfield-quotes
apt-get purge -y -qq marrowfield-quotes >/dev/null
check "purge: the package is gone" bash -c "! dpkg-query -W -f='\${Status}' marrowfield-quotes 2>/dev/null | grep -q installed"
check "purge: the user's data folder is untouched" test "$(snapshot)" = "$kept"
userdel --remove "$user" 2>/dev/null || true

step "done"
if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "every check passed in $((SECONDS - start)) s"
