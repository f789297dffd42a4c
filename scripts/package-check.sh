#!/usr/bin/env bash
# Checks the Debian packages the way a user meets them, on a disposable Debian
# 12 system (run as root; it installs and removes packages and adds a user),
# for example a brand-new root made with debootstrap or mmdebstrap:
#   1. builds the source and binary packages twice with scripts/package.sh
#      --twice (lintian clean, the .dsc and the -dbgsym packages there, both
#      builds byte-identical) and serves the binary packages from a local apt
#      repository;
#   2. takes away everything the build installed, so the machine is as bare as
#      before, and installs marrowfield-quotes with apt-get, which must pull
#      marrowfield-quotes-cli and every library the programs need;
#   3. as a new user with a new home, on one session bus and one Xvfb display,
#      starts marrowfield-quotes, waits for its window and
#      ~/.local/share/com.marrowfield.quotes/quotes.db, starts it again (that
#      start must end at once and leave one window, counted with xdotool);
#      `marrowfield-quotes-cli list_quotes` must print [], get_app_info must
#      name the data folder, and the manual page must show;
#   4. apt-get remove, then purge: the programs go, the user's data folder
#      stays as it was; then the README's `apt install` of the two package files.
# Prints PASS/FAIL per check and exits 1 when any failed.
#   usage: bash scripts/package-check.sh [FOLDER]
# Given a folder holding the two .deb files (a bare system they were copied
# into), it skips the build and the take-away and installs those.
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
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

repo=/tmp/quotes-repo
if [ $# -gt 0 ]; then
  debs=$(realpath "$1")
else
  step "packages before the build"
  before=$(mktemp)
  dpkg-query -W -f='${Package}\n' | sort >"$before"

  step "build the packages twice (scripts/package.sh --twice)"
  bash scripts/package.sh --twice | tee /tmp/package.log
  check "lintian and the validators passed, the two builds are byte-identical" \
    grep -qx 'the two builds are byte-identical' /tmp/package.log
  debs=$PWD/build-deb
  check "the source package (.dsc) and both -dbgsym packages exist" \
    bash -c "ls $debs/marrowfield-quotes_*.dsc $debs/marrowfield-quotes-dbgsym_*.deb \
                $debs/marrowfield-quotes-cli-dbgsym_*.deb"
fi

# A local repository, as an archive would serve the packages: apt then
# resolves the window's dependency on the runner by itself. dpkg-dev's
# scanner is used before the take-away removes it again.
installed dpkg-dev || apt-get install -y -qq --no-install-recommends dpkg-dev >/dev/null
rm -rf "$repo" && mkdir -p "$repo"
cp "$debs"/marrowfield-quotes_*.deb "$debs"/marrowfield-quotes-cli_*.deb "$repo"/
(cd "$repo" && dpkg-scanpackages --multiversion . /dev/null >Packages 2>/dev/null)
echo "deb [trusted=yes] file:$repo ./" >/etc/apt/sources.list.d/quotes-check.list

if [ $# -eq 0 ]; then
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

# The packages' own dependencies must be missing before the install and come
# with it, or the check proves nothing about them.
mapfile -t depends < <(for d in "$repo"/*.deb; do dpkg-deb -f "$d" Depends; done | tr ',' '\n' |
  sed 's/^ *//; s/[ (].*//' | grep -v '^marrowfield-quotes' | sort -u)
absent() { for p in "${depends[@]}"; do installed "$p" || echo "$p"; done; }
echo "libraries the packages depend on and the system lacks: $(absent | tr '\n' ' ')"
missing_before=$(absent | wc -l)

step "apt-get install marrowfield-quotes (from the local repository)"
apt-get update -qq
check "the runner's package is not installed yet" bash -c '! dpkg-query -W marrowfield-quotes-cli >/dev/null 2>&1'
apt-get install -y -q --no-install-recommends marrowfield-quotes | tee /tmp/install.log |
  grep -E '^(Need to get|[0-9]+ upgraded)' || true
check "apt-get brought every library the packages depend on ($missing_before were missing)" \
  test -z "$(absent)"
check "the window's package is installed" installed marrowfield-quotes
check "apt-get brought the runner's package with it" installed marrowfield-quotes-cli
check "the runner's package needs no GTK or WebKit" \
  bash -c "! dpkg-deb -f $repo/marrowfield-quotes-cli_*.deb Depends | grep -Eiq 'gtk|webkit'"
for bin in /usr/bin/marrowfield-quotes /usr/bin/marrowfield-quotes-cli; do
  check "$bin finds every library it needs" bash -c "ldd $bin >/tmp/ldd.txt && ! grep -q 'not found' /tmp/ldd.txt"
done
check "the desktop entry, metadata, screenshot, icons, manual pages, copyright and changelogs are installed" \
  test -f /usr/share/applications/com.marrowfield.quotes.desktop -a \
       -f /usr/share/metainfo/com.marrowfield.quotes.metainfo.xml -a \
       -f /usr/share/marrowfield-quotes/screenshots/main.png -a \
       -f /usr/share/icons/hicolor/256x256/apps/com.marrowfield.quotes.png -a \
       -f /usr/share/icons/hicolor/scalable/apps/com.marrowfield.quotes.svg -a \
       -f /usr/share/icons/hicolor/symbolic/apps/com.marrowfield.quotes-symbolic.svg -a \
       -f /usr/share/man/man1/marrowfield-quotes.1.gz -a \
       -f /usr/share/man/man1/marrowfield-quotes-cli.1.gz -a \
       -f /usr/share/doc/marrowfield-quotes/copyright -a \
       -f /usr/share/doc/marrowfield-quotes/changelog.gz -a \
       -f /usr/share/doc/marrowfield-quotes-cli/copyright
check "marrowfield-quotes --help and --version print and exit without a display" \
  bash -c "env -u DISPLAY marrowfield-quotes --help | grep -q '^usage: marrowfield-quotes ' &&
           env -u DISPLAY marrowfield-quotes --version | grep -qx 'marrowfield-quotes [0-9.]*'"

step "a new user starts the window twice under Xvfb, on one session bus"
# The display, bus, window counter and manual-page reader are the check's own
# tools, installed only after the packages showed what they pull by
# themselves.
apt-get install -y -qq --no-install-recommends xvfb xauth man-db xdotool dbus-daemon >/dev/null
user=quotes-check-$$
useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
data="$home/.local/share/com.marrowfield.quotes"
as_user() { runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$@"; }
check "the new home has no data folder yet" test ! -e "$data"
cat >/tmp/two-starts.sh <<'SCRIPT'
count() { xdotool search --onlyvisible --classname '^com\.marrowfield\.quotes$' 2>/dev/null | wc -l; }
marrowfield-quotes >/tmp/window-first.log 2>&1 &
first=$!
for _ in $(seq 120); do
  [ "$(count)" -ge 1 ] && break
  kill -0 "$first" 2>/dev/null || break
  sleep 0.5
done
sleep 3  # still running a moment later: it did start, not fail after creating the file
echo "windows after the first start: $(count)"
kill -0 "$first" 2>/dev/null && echo "the first start is running"
timeout 60 marrowfield-quotes >/tmp/window-second.log 2>&1
echo "the second start ended with status $?"
sleep 2
echo "windows after the second start: $(count)"
kill "$first"
wait "$first"
SCRIPT
chmod 755 /tmp/two-starts.sh
rm -f /tmp/window-first.log /tmp/window-second.log
as_user dbus-run-session -- xvfb-run -a -s '-screen 0 1400x900x24' bash /tmp/two-starts.sh >/tmp/window.log 2>&1 || true
grep -v '^dbus-daemon' /tmp/window.log || true
check "marrowfield-quotes started and showed one window" grep -qx 'windows after the first start: 1' /tmp/window.log
check "it was still running a moment later" grep -qx 'the first start is running' /tmp/window.log
check "it created ~/.local/share/com.marrowfield.quotes/quotes.db" test -s "$data/quotes.db"
check "a second start ended at once with status 0" grep -qx 'the second start ended with status 0' /tmp/window.log
check "after the second start there is still one window" grep -qx 'windows after the second start: 1' /tmp/window.log
echo "-- the first start's output:"; cat /tmp/window-first.log 2>/dev/null || true

listed=$(as_user marrowfield-quotes-cli list_quotes 2>&1) || true
check "marrowfield-quotes-cli list_quotes prints [] (got: $listed)" test "$listed" = "[]"
version=$(dpkg-query -W -f='${Version}' marrowfield-quotes-cli)
check "marrowfield-quotes-cli --version names itself and the package's version ($version)" \
  bash -c "marrowfield-quotes-cli --version | grep -qx 'marrowfield-quotes-cli $version'"
info=$(as_user marrowfield-quotes-cli get_app_info 2>&1) || true
check "marrowfield-quotes-cli get_app_info names the data folder and database (got: $info)" \
  test "$info" = "{\"version\":\"$version\",\"data_folder\":\"$data\",\"database\":\"$data/quotes.db\"}"
check "man marrowfield-quotes-cli shows its manual page" \
  bash -c "MANPAGER=cat man marrowfield-quotes-cli 2>/dev/null | grep -q 'MARROWFIELD-QUOTES-CLI(1)'"

snapshot() { (cd "$home" && find .local/share/com.marrowfield.quotes -printf '%p %s %m %u\n' | sort && sha256sum .local/share/com.marrowfield.quotes/*.db); }
kept=$(snapshot)

step "apt-get remove, then purge"
apt-get remove -y -qq marrowfield-quotes marrowfield-quotes-cli >/dev/null
check "remove: the programs are gone" test ! -e /usr/bin/marrowfield-quotes -a ! -e /usr/bin/marrowfield-quotes-cli
check "remove: the user's data folder is untouched" test "$(snapshot)" = "$kept"
# A package without configuration files leaves nothing behind on removal,
# so apt no longer knows it and dpkg does the purge.
for pkg in marrowfield-quotes marrowfield-quotes-cli; do
  state=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  echo "after the removal the state of $pkg is: ${state:-unknown to dpkg}"
  if [ "$state" = config-files ]; then apt-get purge -y -qq "$pkg" >/dev/null; else dpkg --purge "$pkg"; fi
done
check "purge: the packages are gone" bash -c "! dpkg-query -W -f='\${Status}\n' marrowfield-quotes marrowfield-quotes-cli 2>/dev/null | grep -q installed"
check "purge: nothing of them is left in /usr" \
  test ! -e /usr/share/doc/marrowfield-quotes -a ! -e /usr/share/doc/marrowfield-quotes-cli -a \
       ! -e /usr/share/applications/com.marrowfield.quotes.desktop
check "purge: the user's data folder is untouched" test "$(snapshot)" = "$kept"

step "apt install of the package files as the README says, then apt-get purge straight away"
rm -f /etc/apt/sources.list.d/quotes-check.list
apt-get update -qq
(cd "$debs" && apt-get install -y -qq --no-install-recommends ./marrowfield-quotes_*.deb ./marrowfield-quotes-cli_*.deb >/dev/null)
check "installed again, both packages" bash -c "test -x /usr/bin/marrowfield-quotes -a -x /usr/bin/marrowfield-quotes-cli"
apt-get purge -y -qq marrowfield-quotes marrowfield-quotes-cli >/dev/null
check "purge: the packages are gone" bash -c "! dpkg-query -W -f='\${Status}\n' marrowfield-quotes marrowfield-quotes-cli 2>/dev/null | grep -q installed"
check "purge: the user's data folder is untouched" test "$(snapshot)" = "$kept"
userdel --remove "$user" 2>/dev/null || true
rm -rf "$repo"

step "done"
if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "every check passed in $((SECONDS - start)) s"
