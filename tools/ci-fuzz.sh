#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang in their own build
# folder and runs each for a while (60 s by default) from its seed corpus
# (the project's own templates, statements and test texts) and dictionary.
# A crash, a sanitizer report, a leak or an input slower than 10 s fails the
# step; the input that did it is kept under <folder>/artifacts.
#
#   bash tools/ci-fuzz.sh [SECONDS] [BUILD_FOLDER]   (default 50, build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-50}
folder=${2:-build-fuzz}
start=$SECONDS

cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBANDELI_FUZZ=ON -DBANDELI_BUILD_TESTS=ON >/dev/null
fuzzers=(network_list password template expression dialect read_gate)
cmake --build "$folder" -j "$(nproc)" --target "${fuzzers[@]/#/fuzz_}"
echo "fuzzer build: $((SECONDS - start)) s"

declare -A seeds=(
  [network_list]="tests/fuzz/corpus/network_list"
  [password]="tests/fuzz/corpus/password"
  [template]="report/templates tests/report/data tests/report_ui/data"
  [expression]="tests/fuzz/corpus/expression"
  [dialect]="tests/fuzz/corpus/dialect sql"
  [read_gate]="tests/fuzz/corpus/read_gate tests/fuzz/corpus/dialect"
)
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
mkdir -p "$folder/artifacts"
# One harness per core at a time: libFuzzer runs on one thread, so each
# gets its whole time and the step takes a fraction of it.
fuzz_one() {
  local name=$1
  local corpus="$folder/corpus/$name" # what the run finds; the seeds stay untouched
  mkdir -p "$corpus"
  # The template fuzzer goes through Qt's font stack, whose one known leak
  # (tools/lsan.supp) is matched only on whole allocation stacks.
  local options=$ASAN_OPTIONS
  if [ "$name" = template ]; then
    options="$options:fast_unwind_on_malloc=0:malloc_context_size=40"
  fi
  # shellcheck disable=SC2086
  ASAN_OPTIONS=$options "$folder/tests/fuzz/fuzz_$name" "$corpus" ${seeds[$name]} \
    -dict="tests/fuzz/$name.dict" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=16384 -print_final_stats=1 -artifact_prefix="$folder/artifacts/$name-" \
    >"$folder/fuzz_$name.log" 2>&1
}
at_once=$(nproc)
# Every run lasts the same time, so the oldest one ends first.
started=() pids=() failed=()
finish_oldest() {
  local name=${started[0]}
  if wait "${pids[0]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$folder/fuzz_$name.log" | grep -o '[0-9]*$')
    echo "fuzz_$name: $runs executions in $seconds s, no crash"
  else
    failed+=("$name")
  fi
  started=("${started[@]:1}")
  pids=("${pids[@]:1}")
}
for name in "${fuzzers[@]}"; do
  while ((${#pids[@]} >= at_once)); do finish_oldest; done
  fuzz_one "$name" &
  started+=("$name")
  pids+=($!)
done
while ((${#pids[@]} > 0)); do finish_oldest; done
for name in "${failed[@]}"; do
  tail -n 60 "$folder/fuzz_$name.log"
  echo "fuzz_$name: FAILED"
done
((${#failed[@]} == 0)) || exit 1
echo "fuzz step: $((SECONDS - start)) s"
