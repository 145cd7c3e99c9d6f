#!/usr/bin/env bash
# Builds Korvane and runs every test: the unit, window, serial-port and gpsd
# end-to-end tests, the same again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a bounded time; and
# checks that every source file is formatted with clang-format.
#   tools/test.sh           everything (the README's test command, and CI's)
#   tools/test.sh --quick   the plain build and the unit-labelled tests only
set -uo pipefail
quick=0
[ "${1:-}" = "--quick" ] && quick=1
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh" || exit 1
jobs=$(nproc)
fuzz_seconds=${KORVANE_FUZZ_SECONDS:-30}
summary=()
failed=0
passed_total=0
failed_total=0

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

echo "== Formatting"
if (cd "$root" && git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror); then
  summary+=("format: 1 passed, 0 failed"); passed_total=$((passed_total + 1))
else
  summary+=("format: 0 passed, 1 failed (run clang-format -i on the files named above)"); failed=1
  failed_total=$((failed_total + 1))
fi

echo "== Build and test"
if [ $quick -eq 1 ]; then
  if build "$root/build" -DCMAKE_BUILD_TYPE=Debug -DKORVANE_WERROR=ON; then
    run_ctest quick "$root/build" -L unit
  else
    summary+=("quick: build failed"); failed=1; failed_total=$((failed_total + 1))
  fi
  echo
  printf '%s\n' "${summary[@]}"
  echo "korvane: $passed_total passed, $failed_total failed"
  exit $failed
fi
if build "$root/build" -DCMAKE_BUILD_TYPE=Debug -DKORVANE_WERROR=ON -DKORVANE_BENCH=ON; then
  run_ctest plain "$root/build"
else
  summary+=("plain: build failed"); failed=1; failed_total=$((failed_total + 1))
fi

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if build "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON; then
  run_ctest sanitizers "$root/build-asan"
else
  summary+=("sanitizers: build failed"); failed=1; failed_total=$((failed_total + 1))
fi

echo "== Fuzzing, ${fuzz_seconds} s a target"
if CC=clang CXX=clang++ build "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON \
     -DKORVANE_GUI=OFF -DKORVANE_TESTS=OFF; then
  if "$root/fuzz/run-all.sh" "$root/build-fuzz" "$fuzz_seconds"; then
    summary+=("fuzz: 1 passed, 0 failed"); passed_total=$((passed_total + 1))
  else
    summary+=("fuzz: 0 passed, 1 failed"); failed=1; failed_total=$((failed_total + 1))
  fi
else
  summary+=("fuzz: build failed"); failed=1; failed_total=$((failed_total + 1))
fi

echo
printf '%s\n' "${summary[@]}"
echo "korvane: $passed_total passed, $failed_total failed"
exit $failed
