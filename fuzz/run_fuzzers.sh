#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs them side by side,
# each for a bounded time from its seed corpus in fuzz/corpus/<target>/. Any crash, leak,
# sanitizer report or timeout fails the run; the input that caused it is left in
# build/fuzz/artifacts/<target>/ (copy it into the corpus as a regression case).
#   fuzz/run_fuzzers.sh [SECONDS_PER_TARGET] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(dispatch seed_bundle text_keys csv_reader gcode three_mf listed_spools bambu_report
  moonraker_messages octoprint_messages prusalink_messages inventory_address)

# libstdc++'s <expected> needs a clang that reports C++20 concepts in full (clang 19).
CC=clang-19 CXX=clang++-19 cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# llvm-14 (installed by scripts/setup) brings a symbolizer that reads these binaries too.
export ASAN_SYMBOLIZER_PATH=/usr/bin/llvm-symbolizer-14
run_one() {
  local target=$1 work=build/fuzz/work/$1 artifacts=build/fuzz/artifacts/$1
  mkdir -p "$work" "$artifacts"
  local dict=()
  [ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")
  # New inputs go to the work folder; the corpus in the repository is only read.
  "build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "${dict[@]}" \
    "$work" "fuzz/corpus/$target" >"build/fuzz/$target.log" 2>&1
}

# They run at once: each keeps its time on the clock, however many cores share them.
declare -A pids
for target in "${targets[@]}"; do
  echo "fuzz: $target for ${seconds}s"
  run_one "$target" &
  pids[$target]=$!
done
failed=()
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    echo "fuzz: $target passed"
    grep -E '^(stat::number_of_executed_units|Done)' "build/fuzz/$target.log" || true
  else
    failed+=("$target")
  fi
done
for target in "${failed[@]}"; do
  tail -n 60 "build/fuzz/$target.log"
  echo "fuzz: $target FAILED (log: build/fuzz/$target.log, input: build/fuzz/artifacts/$target/)" >&2
done
[ ${#failed[@]} -eq 0 ]
