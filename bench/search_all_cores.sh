#!/usr/bin/env bash
# Times "kob search" on every core against ripgrep on every core and on one,
# over ten million generated paths in 100 volumes (about 850 MB, read from the
# page cache), all printing to a file: a rare text and a common one. Checks
# first that kob prints the same lines as ripgrep finds (ripgrep prints them
# in its own order across files, so both are sorted for the comparison) and
# that "--threads 1" prints byte for byte what the default prints.
#
#   bench/search_all_cores.sh [BUILD_FOLDER] [CATALOGUE_FOLDER]
#
# BUILD_FOLDER defaults to build/tests; the catalogue is written there by
# write_search_catalogue when missing (default: $KOB_BENCH_BIG_CATALOGUE, else
# /tmp/kob-search-catalogue-100). ripgrep and hyperfine are installed from
# Debian when missing (as root); nothing else depends on them.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build/tests}
catalogue=${2:-${KOB_BENCH_BIG_CATALOGUE:-/tmp/kob-search-catalogue-100}}
kob="$build_dir/program/kob"

for tool in hyperfine rg; do
  if ! command -v "$tool" >/dev/null; then
    [ "$(id -u)" = 0 ] || { echo "$tool is missing: apt-get install hyperfine ripgrep" >&2; exit 2; }
    DEBIAN_FRONTEND=noninteractive apt-get install -y hyperfine ripgrep >/dev/null
  fi
done
if [ ! -d "$catalogue/Volumes" ]; then
  "$build_dir/program/write_search_catalogue" "$catalogue" 100
fi
cat "$catalogue"/Volumes/*.kobt >/dev/null  # into the page cache

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export KOB_DELV_HOME="$catalogue"
echo "$(nproc) cores; $(du -sh "$catalogue/Volumes" | cut -f1) in $(ls "$catalogue/Volumes" | wc -l) volumes"

for text in holiday_17 photos; do
  "$kob" search "$text" >"$out/kob.txt" 2>/dev/null || true
  "$kob" search --threads 1 "$text" >"$out/kob1.txt" 2>/dev/null || true
  cmp -s "$out/kob.txt" "$out/kob1.txt" || { echo "--threads 1 prints otherwise" >&2; exit 1; }
  rg -F -i -N --no-filename "$text" "$catalogue/Volumes" >"$out/rg.txt" || true
  # kob shows "[title]" and the line less its drive letter; rg the line with
  # its carriage return.
  sed 's/^\[[^]]*\]//' "$out/kob.txt" | LC_ALL=C sort >"$out/kob.sorted"
  sed 's/^.//; s/\r$//' "$out/rg.txt" | LC_ALL=C sort >"$out/rg.sorted"
  if cmp -s "$out/kob.sorted" "$out/rg.sorted"; then same=same; else same=DIFFERENT; fi
  echo "== \"$text\": kob prints $(wc -l <"$out/kob.txt") lines, rg $(wc -l <"$out/rg.txt") ($same lines)"
  hyperfine --warmup 2 --runs "${RUNS:-10}" --style basic \
    --command-name "kob search $text" "'$kob' search '$text' >'$out/kob.txt' 2>/dev/null" \
    --command-name "rg $text" \
    "rg -F -i -N --no-filename '$text' '$catalogue/Volumes' >'$out/rg.txt'" \
    --command-name "rg -j1 $text" \
    "rg -j1 -F -i -N --no-filename '$text' '$catalogue/Volumes' >'$out/rg.txt'"
done
