#!/usr/bin/env bash
# Installs the dependencies, builds KOB DELV, lays out the program folder
# (outside the build tree, so a rebuild never touches the catalogue) and
# starts the program. On the first run it creates the catalogue and asks for
# the first master password; later runs keep both.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
program_dir=${KOB_DELV_PREFIX:-$HOME/.local/share/kob-delv}
catalogue_home=${KOB_DELV_HOME:-$program_dir}
build_dir="$source_dir/build/release"

"$source_dir/scripts/install-dependencies.sh"
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKOB_BUILD_TESTS=OFF -DKOB_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir"
cmake --install "$build_dir" --prefix "$program_dir" >/dev/null
# The Index Volume window and "kob index" create the Ferret control from its registration.
"$program_dir/regsvr" "$program_dir/libFerret.so" >/dev/null

if [ ! -e "$catalogue_home/Kob-Delv.ini" ]; then
  "$program_dir/kob" init
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display here (no X11 or Wayland session): KOB-DELV needs one; the command-line tool works without: $program_dir/kob --help" >&2
  exit 1
fi
exec "$program_dir/KOB-DELV" "$@"
