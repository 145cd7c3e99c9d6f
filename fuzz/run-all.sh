#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each, all at the same
# time (each is one process on one core), starting from a scratch copy of its
# seed corpus (fuzz/corpus/<target>/), so that the committed corpus stays
# small. Fails when any target finds a crash, a sanitizer report or a broken
# promise; the input that did it is kept in BUILD_DIR/fuzz/findings/<target>/
# and named with the target in the report.
#   fuzz/run-all.sh build-fuzz 30
set -uo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
pids=()
# An interrupted run leaves no fuzzer behind.
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$scratch"' EXIT

targets=()
for exe in "$build"/fuzz/*_fuzz; do
  [ -x "$exe" ] && [ -f "$exe" ] && targets+=("$exe")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz (configure with CC=clang CXX=clang++ -DKORVANE_FUZZ=ON)" >&2
  exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}:abort_on_error=1
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}:halt_on_error=1

echo "== ${#targets[@]} targets side by side, ${seconds} s each"
for exe in "${targets[@]}"; do
  name=$(basename "$exe")
  corpus="$scratch/$name/corpus"
  artifacts="$build/fuzz/findings/$name"
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  if [ -d "$here/corpus/$name" ]; then
    cp "$here/corpus/$name"/* "$corpus"/ 2>/dev/null
  fi
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" >"$scratch/$name/log" 2>&1 &
  pids+=($!)
done

# Each target's report in turn, once it has ended, so the logs never mix.
failed=0
for i in "${!targets[@]}"; do
  name=$(basename "${targets[$i]}")
  artifacts="$build/fuzz/findings/$name"
  log="$scratch/$name/log"
  wait "${pids[$i]}"
  status=$?
  echo "== $name"
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$log"
  if [ $status -ne 0 ] || ls "$artifacts"/* >/dev/null 2>&1; then
    echo "!! $name failed (exit $status); the end of its log:"
    tail -40 "$log"
    for found in "$artifacts"/*; do
      [ -f "$found" ] && echo "!! $name input: $found" && od -c "$found" | head -10
    done
    failed=1
  else
    echo "ok $name"
  fi
done
exit $failed
