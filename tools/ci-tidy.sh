#!/usr/bin/env bash
# clang-tidy with the committed .clang-tidy over the program's own sources
# (app, connection, demo, queue, report, schema, util: not the suites, the
# benchmarks or the code the build generates), two files at a time. Every
# finding is an error (.clang-tidy), so the step fails on a new one. Needs
# the compilation database of a configured build (tools/setup.sh makes one
# in ./build); give another build folder as the first argument.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
database="$build/compile_commands.json"
if [[ ! -f $database ]]; then
  echo "ci-tidy: $database is missing; configure the build first" >&2
  exit 2
fi

here=$(pwd -P)
mapfile -t sources < <(grep -o '"file": "[^"]*"' "$database" | sed 's/^"file": "//; s/"$//' |
  grep -E "^$here/(app|connection|demo|queue|report|schema|util)/" | sort -u)
if ((${#sources[@]} == 0)); then
  echo "ci-tidy: no source of the program in $database" >&2
  exit 2
fi

started=$SECONDS
set +e
printf '%s\n' "${sources[@]}" |
  xargs -P 2 -n 1 clang-tidy -p "$build" --quiet 2>&1 |
  { grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^[0-9]+ warnings? treated as errors?$' || true; }
status=${PIPESTATUS[1]}
set -e
echo "ci-tidy: ${#sources[@]} files in $((SECONDS - started)) s"
if ((status != 0)); then
  echo "ci-tidy: clang-tidy found something (above)" >&2
  exit 1
fi
