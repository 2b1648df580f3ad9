#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/) with clang 14 and the address and
# undefined-behaviour sanitizers in build/fuzz, then runs each one on its seed
# corpus (fuzz/corpus/<target>) for a bounded time. Any finding (a crash, a
# sanitizer report, a disagreement a target checks, a hang) fails the run; the
# input that caused it is kept in build/fuzz/findings/ and becomes a
# regression test.
#   KOB_FUZZ_SECONDS   time per target (default 30)
#   scripts/fuzz.sh [TARGET...]   only these targets
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$source_dir/build/fuzz"
seconds="${KOB_FUZZ_SECONDS:-30}"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(search_fuzzer settings_fuzzer registry_fuzzer type_library_fuzzer
           name_mapping_fuzzer drives_fuzzer)
fi

"$source_dir/scripts/install-dependencies.sh"
cmake -S "$source_dir" -B "$build_dir" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKOB_FUZZ=ON -DKOB_BUILD_TESTS=OFF -DKOB_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build_dir/findings"
for target in "${targets[@]}"; do
  # New inputs go to a working corpus in the build folder; the seeds in the
  # repository are only read.
  work="$build_dir/corpus/$target"
  mkdir -p "$work"
  echo "== $target: ${seconds} s"
  if ! "$build_dir/program/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 \
      -artifact_prefix="$build_dir/findings/$target-" \
      "$work" "$source_dir/fuzz/corpus/$target" 2>&1 | tail -n 12; then
    echo "fuzz: $target found a problem; the input is in $build_dir/findings/" >&2
    exit 1
  fi
done
