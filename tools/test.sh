#!/usr/bin/env bash
# Builds Korvane and runs every test: the unit, window, serial-port and
# end-to-end tests, the same again under AddressSanitizer and
# UndefinedBehaviorSanitizer (all but those labelled slow or timing: a
# sanitizer adds nothing to a wall-clock pace, it only slows it), and each fuzz
# target for a bounded time; and checks that every source file is formatted
# with clang-format.
#   tools/test.sh           everything (the README's test command, and CI's)
#   tools/test.sh --quick   the plain build and the unit-labelled tests only
#
# The next build compiles while the tests before it run: the sanitizer build
# beside the plain tests, the fuzz build and then the fuzzers beside the
# sanitizer tests. Those tests mostly wait on lines and sockets; the
# compilers and fuzzers run at the lowest priority, so the tests' own
# processes come first (the fuzzers run for a wall-clock time, so they try
# fewer inputs while the tests are busy).
set -uo pipefail
quick=0
[ "${1:-}" = "--quick" ] && quick=1
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh" || exit 1
jobs=$(nproc)
fuzz_seconds=${KORVANE_FUZZ_SECONDS:-30}
times=$(mktemp -d)
background=""
trap '[ -n "$background" ] && kill "$background" 2>/dev/null; rm -rf "$times"' EXIT
summary=()
failed=0
passed_total=0
failed_total=0
started=$SECONDS

# The steps whose wall time the summary gives, in this order.
steps=("format" "plain build" "unit tests" "plain tests" "sanitizer build" "sanitizer tests" "fuzz build" "fuzz run")

# Runs a command and keeps its wall time under STEP; its status is the
# command's.
timed() {  # step command...
  local step=$1 start=$SECONDS status; shift
  "$@"; status=$?
  echo "$((SECONDS - start))" >"$times/${step// /-}"
  return $status
}

run_ctest() {  # name build-dir [ctest-args...]
  local name=$1 dir=$2; shift 2
  local log="$dir/ctest.log"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300 "$@") 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  # ctest's exit code decides; its summary line only gives the counts.
  local line total f
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
  if [ -z "$line" ]; then
    summary+=("$name: ctest did not finish (exit $status)"); failed=1; failed_total=$((failed_total + 1)); return
  fi
  total=$(echo "$line" | sed -E 's/.* out of ([0-9]+).*/\1/')
  f=$(echo "$line" | sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/')
  if [ "$status" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  passed_total=$((passed_total + total - f)); failed_total=$((failed_total + f))
  [ "$status" -ne 0 ] && failed=1
  summary+=("$name: $((total - f)) passed, $f failed")
}

build() {  # build-dir cmake-args...
  local dir=$1; shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
}

# Line tables (-g1) are all the debug information a failing test's stack
# trace or a sanitizer's report needs; the full information would make these
# builds about a seventh slower.
plain_build() {
  build "$root/build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKORVANE_WERROR=ON "$@"
}
sanitizer_build() {
  build "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKORVANE_SANITIZE=ON
}
fuzz_build() {
  CC=clang CXX=clang++ build "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON \
    -DKORVANE_GUI=OFF -DKORVANE_TESTS=OFF
}

# Starts a build in the background at the lowest priority, its output in
# LOG; `background` is its process.
start_in_background() {  # step log build-function
  local step=$1 log=$2 fn=$3
  mkdir -p "$(dirname "$log")"
  echo "   ($step goes on in the background; its output: $log)"
  touch "$times/${step// /-}.beside"
  (renice -n 19 -p "$BASHPID" >/dev/null; timed "$step" "$fn") >"$log" 2>&1 &
  background=$!
}

# The fuzz build, then the fuzzers, their output in the fuzz build's folder;
# a file in `times` says which of the two failed.
fuzz_build_and_run() {
  touch "$times/fuzz-build.beside"
  if ! timed "fuzz build" fuzz_build; then
    touch "$times/fuzz-build-failed"; return 1
  fi
  touch "$times/fuzz-run.beside"
  timed "fuzz run" "$root/fuzz/run-all.sh" "$root/build-fuzz" "$fuzz_seconds" >"$fuzz_run_log" 2>&1
}

# Waits for the background build; false when it failed, with its log's end.
finish_background() {  # step log
  local step=$1 log=$2 pid=$background
  background=""
  if wait "$pid"; then
    return 0
  fi
  echo "!! $step failed; the end of $log:"
  tail -60 "$log"
  return 1
}

print_summary() {
  local step took=()
  for step in "${steps[@]}"; do
    local file=$times/${step// /-}
    [ -f "$file" ] || continue
    if [ -f "$file.beside" ]; then
      took+=("$step $(cat "$file") s (beside the tests before it)")
    else
      took+=("$step $(cat "$file") s")
    fi
  done
  echo
  printf '%s\n' "${summary[@]}"
  echo "time: $(IFS=,; echo "${took[*]}" | sed 's/,/, /g'); all $((SECONDS - started)) s"
  echo "korvane: $passed_total passed, $failed_total failed"
}

echo "== Formatting"
if timed format bash -c "cd '$root' && git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror"; then
  summary+=("format: 1 passed, 0 failed"); passed_total=$((passed_total + 1))
else
  summary+=("format: 0 passed, 1 failed (run clang-format -i on the files named above)"); failed=1
  failed_total=$((failed_total + 1))
fi

echo "== Build and test"
if [ $quick -eq 1 ]; then
  if timed "plain build" plain_build; then
    timed "unit tests" run_ctest quick "$root/build" -L unit
  else
    summary+=("quick: build failed"); failed=1; failed_total=$((failed_total + 1))
  fi
  print_summary
  exit $failed
fi

asan_log=$root/build-asan/build.log
fuzz_log=$root/build-fuzz/build.log
fuzz_run_log=$root/build-fuzz/fuzz-run.log
if timed "plain build" plain_build -DKORVANE_BENCH=ON; then
  start_in_background "sanitizer build" "$asan_log" sanitizer_build
  timed "plain tests" run_ctest plain "$root/build"
else
  summary+=("plain: build failed"); failed=1; failed_total=$((failed_total + 1))
  start_in_background "sanitizer build" "$asan_log" sanitizer_build
fi

echo "== AddressSanitizer and UndefinedBehaviorSanitizer (all but the slow and timing labels)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The sanitized program runs several times slower than the one shipped; a
# test that bounds how fast the program itself ends (robust_ends.sh) allows
# that many times its bound.
export KORVANE_TIME_SCALE=3
if finish_background "sanitizer build" "$asan_log"; then
  start_in_background "fuzz" "$fuzz_log" fuzz_build_and_run
  timed "sanitizer tests" run_ctest sanitizers "$root/build-asan" -LE "slow|timing"
else
  summary+=("sanitizers: build failed"); failed=1; failed_total=$((failed_total + 1))
  start_in_background "fuzz" "$fuzz_log" fuzz_build_and_run
fi

echo "== Fuzzing, ${fuzz_seconds} s a target"
if finish_background "fuzz build and run" "$fuzz_log" >/dev/null; then
  cat "$fuzz_run_log"
  summary+=("fuzz: 1 passed, 0 failed"); passed_total=$((passed_total + 1))
elif [ -f "$times/fuzz-build-failed" ]; then
  echo "!! fuzz build failed; the end of $fuzz_log:"
  tail -60 "$fuzz_log"
  summary+=("fuzz: build failed"); failed=1; failed_total=$((failed_total + 1))
else
  cat "$fuzz_run_log"
  summary+=("fuzz: 0 passed, 1 failed"); failed=1; failed_total=$((failed_total + 1))
fi

print_summary
exit $failed
