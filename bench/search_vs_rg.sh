#!/usr/bin/env bash
# Times "kob search" end to end against ripgrep on one thread, both printing
# the same entries of the same 20 volumes (about 170 MB, read from the page
# cache) to a file: a rare text, a common one and an accented one.
#
#   bench/search_vs_rg.sh [BUILD_FOLDER] [CATALOGUE_FOLDER]
#
# BUILD_FOLDER defaults to build/tests; the catalogue is written there by
# write_search_catalogue when missing (default: $KOB_BENCH_CATALOGUE, else
# /tmp/kob-search-catalogue). Needs hyperfine and ripgrep
# (apt-get install hyperfine ripgrep); nothing else depends on them.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build/tests}
catalogue=${2:-${KOB_BENCH_CATALOGUE:-/tmp/kob-search-catalogue}}
kob="$build_dir/program/kob"

for tool in hyperfine rg; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: apt-get install hyperfine ripgrep" >&2; exit 2; }
done
if [ ! -d "$catalogue/Volumes" ]; then
  "$build_dir/program/write_search_catalogue" "$catalogue"
fi
cat "$catalogue"/Volumes/*.kobt >/dev/null  # into the page cache

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export KOB_DELV_HOME="$catalogue"

for text in holiday_17 photos été; do
  "$kob" search "$text" >"$out/kob.txt" 2>/dev/null || true
  rg -j1 -F -i -N --no-filename "$text" "$catalogue/Volumes" >"$out/rg.txt" || true
  echo "== \"$text\": kob prints $(wc -l <"$out/kob.txt") lines, rg $(wc -l <"$out/rg.txt")"
  hyperfine --warmup 3 --runs "${RUNS:-20}" --style basic \
    --command-name "kob search $text" "'$kob' search '$text' >'$out/kob.txt' 2>/dev/null" \
    --command-name "rg $text" \
    "rg -j1 -F -i -N --no-filename '$text' '$catalogue/Volumes' >'$out/rg.txt'"
done
