#!/usr/bin/env bash
# Builds every test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# in a second build folder and runs them; any report fails the step.
#
# -O1 keeps the instrumented suites quick to build and run while keeping
# stacks readable. The `slow` suites (the demo program end to end with its
# real timer intervals) are left out: they only wait longer on code that the
# other suites already run under the sanitizers, and would double the step.
#
#   bash tools/ci-sanitizers.sh [BUILD_FOLDER]   (default build-sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build-sanitize}
start=$SECONDS

flags="-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all"
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$folder" -j "$(nproc)"
echo "sanitizer build: $((SECONDS - start)) s"

# halt_on_error and a non-zero exit code make any report fail its suite.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=0:exitcode=86:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp:print_suppressions=0
ctest --test-dir "$folder" --output-on-failure --timeout 600 -LE slow
echo "sanitizer step: $((SECONDS - start)) s"
