#!/usr/bin/env bash
# Installs the dependencies, builds KOB DELV with its tests and runs them all.
#   --sanitize   build and test with the address and undefined-behaviour sanitizers
# KOB_WERROR=ON turns compiler warnings into errors (CI sets it).
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$source_dir/build/tests"
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
  build_dir="$source_dir/build/sanitize"
  options=(-DCMAKE_BUILD_TYPE=Debug -DKOB_SANITIZE=ON -DKOB_BUILD_BENCHMARKS=OFF)
fi

"$source_dir/scripts/install-dependencies.sh"
cmake -S "$source_dir" -B "$build_dir" -G Ninja "${options[@]}" \
  -DKOB_WERROR="${KOB_WERROR:-OFF}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
