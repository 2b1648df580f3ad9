#!/usr/bin/env bash
# Installs a built KOB DELV package on this machine, checks what a user gets
# from it, and removes it again (run as root; the package must not be
# installed before):
#   install-test.sh PACKAGE.deb
# kob and its man page on the PATH, the control registered for the whole
# machine and found by "kob index", the kob-delv launcher starting the
# program for a user with a catalogue, and a removal that takes every
# installed file and the registration but leaves the user's catalogue.
set -euo pipefail

package=$(realpath "$1")
if [ "$(id -u)" -ne 0 ]; then
  echo "install-test: run as root (it installs and removes the package)" >&2
  exit 1
fi
installed() { dpkg-query -W -f='${Status}' kob-delv 2>/dev/null | grep -q 'install ok installed'; }
if installed; then
  echo "install-test: kob-delv is installed already; remove it first" >&2
  exit 1
fi

work=$(mktemp -d)
launched=
cleanup() {
  [ -n "$launched" ] && kill "$launched" 2>/dev/null
  if installed; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kob-delv >/dev/null || true
  fi
  # A removed package with maintainer scripts stays known to dpkg until purged.
  dpkg-query -W kob-delv >/dev/null 2>&1 && dpkg --purge kob-delv >/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "install-test: $*" >&2
  failures=$((failures + 1))
}

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$package" >"$work/install.log" 2>&1 || {
  cat "$work/install.log" >&2
  fail "apt-get install failed"
  exit 1
}
mapfile -t files < <(dpkg -L kob-delv | while read -r path; do [ -d "$path" ] || echo "$path"; done)

# A user of their own: a fresh home, no registry of their own, one drive.
user_home="$work/home"
drive="$work/drive"
mkdir -p "$user_home" "$drive/Photos" "$work/c"
echo picture >"$drive/Photos/beach.jpg"
as_user() {
  env -i PATH=/usr/bin:/bin HOME="$user_home" LANG=C.UTF-8 \
    KOB_DELV_DRIVES="C=$work/c;D=$drive" "$@"
}

[ "$(command -v kob)" = /usr/bin/kob ] || fail "kob is not on the PATH"
[ "$(command -v kob-delv)" = /usr/bin/kob-delv ] || fail "kob-delv is not on the PATH"
as_user kob --help | grep -q '^Usage: kob' || fail "kob --help does not show the usage"
MANPAGER=cat MANWIDTH=80 man kob 2>/dev/null | grep -q 'kob - set up, index and search' ||
  fail "man kob does not show the kob man page"
MANPAGER=cat man kob-delv 2>/dev/null | grep -q 'KOB-DELV, kob-delv' ||
  fail "man kob-delv does not show the program's man page"
grep -q '/usr/lib/kob-delv/libFerret.so' /var/lib/kob-delv/registry ||
  fail "the machine-wide registry does not register /usr/lib/kob-delv/libFerret.so"

echo secret | as_user kob init >/dev/null || fail "kob init failed"
[ -f "$user_home/.local/share/kob-delv/Kob-Delv.ini" ] ||
  fail "kob init did not create the catalogue in ~/.local/share/kob-delv"
as_user kob index D Pictures >/dev/null || fail "kob index does not find the control"
[ -f "$user_home/.local/share/kob-delv/Volumes/Pictures.kobt" ] || fail "kob index wrote no volume"
[ "$(as_user kob search beach 2>/dev/null)" = '[Pictures]:\Photos\beach.jpg' ] ||
  fail "kob search does not find the indexed file"
[ ! -e "$user_home/.config/kob-delv/registry" ] ||
  fail "indexing wrote a registry of the user's own"

# The launcher hands its process over to the program when a catalogue exists.
# (env directly, not through as_user: $! must be the launcher's own process.)
mkdir -m 0700 "$work/runtime"
env -i PATH=/usr/bin:/bin HOME="$user_home" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  XDG_RUNTIME_DIR="$work/runtime" kob-delv >/dev/null 2>&1 &
launched=$!
for _ in $(seq 200); do
  [ "$(readlink "/proc/$launched/exe" 2>/dev/null)" = /usr/lib/kob-delv/KOB-DELV ] && break
  sleep 0.1
done
[ "$(readlink "/proc/$launched/exe" 2>/dev/null)" = /usr/lib/kob-delv/KOB-DELV ] ||
  fail "kob-delv did not start the program"
kill "$launched" 2>/dev/null
wait "$launched" 2>/dev/null || true
launched=

# A user without a catalogue gets the first-run window: the launcher keeps
# its process (the window waits for the password) and creates nothing yet.
grep -qx 'Exec=kob-delv' /usr/share/applications/kob-delv.desktop ||
  fail "the menu entry does not run kob-delv"
mkdir "$work/newcomer"
env -i PATH=/usr/bin:/bin HOME="$work/newcomer" LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  XDG_RUNTIME_DIR="$work/runtime" kob-delv >/dev/null 2>&1 &
launched=$!
sleep 3
[ "$(readlink "/proc/$launched/exe" 2>/dev/null)" = /usr/lib/kob-delv/kob-delv ] ||
  fail "kob-delv did not wait in its first-run window for a user without a catalogue"
[ ! -e "$work/newcomer/.local/share/kob-delv" ] || fail "the first-run window created files unasked"
kill "$launched" 2>/dev/null
wait "$launched" 2>/dev/null || true
launched=

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq kob-delv >"$work/remove.log" 2>&1 || {
  cat "$work/remove.log" >&2
  fail "apt-get remove failed"
}
for path in "${files[@]}"; do
  [ ! -e "$path" ] && [ ! -L "$path" ] || fail "removal left $path"
done
[ ! -e /var/lib/kob-delv ] || fail "removal left /var/lib/kob-delv: $(ls -A /var/lib/kob-delv)"
[ -f "$user_home/.local/share/kob-delv/Volumes/Pictures.kobt" ] ||
  fail "removal touched the user's catalogue"

if [ "$failures" -ne 0 ]; then
  echo "install-test: $failures check(s) failed" >&2
  exit 1
fi
echo "install-test: installed, used and removed $package"
