#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-asan and runs the whole suite there: the tests that start the
# program and the script checks through ctest, and each unit test program in
# one process with its tests in random order, so that a test which leans on
# what another one left behind fails too. Slow; not part of ./test.sh.
#   scripts/sanitize.sh [SEED]      (SEED: the order's seed, random without)
# JOBS (default 3) bounds the build's and the runs' parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-asan}
JOBS=${JOBS:-3}
SEED=${1:-$((RANDOM % 10000 + 1))}

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# clang's one-definition check also sees a class built into two modules (its
# vtable); GCC's sees only data. CC and CXX choose another compiler.
CC=${CC:-$(command -v clang || echo cc)}
CXX=${CXX:-$(command -v clang++ || echo c++)}
# The sanitizers make the compiler warn where it would not otherwise; the
# normal build keeps the warnings in check.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_C_COMPILER="$CC" -DCMAKE_CXX_COMPILER="$CXX" \
  -DMORVANE_SANITIZE=ON -DMORVANE_WERROR=OFF -DMORVANE_BENCH=OFF >/dev/null
cmake --build "$BUILD_DIR" --parallel "$JOBS"

# One definition of each global in the whole process, program and modules;
# Qt and the system libraries keep memory until exit, so leaks are not
# counted. Debian's Qt WebEngine (its Chromium) frees some of its own objects
# with a size that does not match their type, so that check is off.
export ASAN_OPTIONS=detect_odr_violation=2:detect_leaks=0:new_delete_type_mismatch=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

status=0
ctest --test-dir "$BUILD_DIR" --label-exclude unit --output-on-failure --parallel "$JOBS" \
  --timeout 1800 || status=1

echo "Unit test programs in random order, seed $SEED"
mapfile -t programs < <(find "$BUILD_DIR/bin" -maxdepth 1 -name '*_tests' ! -name '*_program_tests' -type f -perm -u+x | sort)
logs=$(mktemp -d)
run_one() {
  local program=$1 log="$2/$(basename "$1").log"
  if "$program" --gtest_shuffle --gtest_random_seed="$3" >"$log" 2>&1; then
    echo "passed: $(basename "$program")"
  else
    echo "FAILED: $(basename "$program") (its output follows)"
    cat "$log"
    return 1
  fi
}
export -f run_one
printf '%s\n' "${programs[@]}" | xargs -P "$JOBS" -I{} bash -c 'run_one "$@"' _ {} "$logs" "$SEED" \
  || status=1
rm -rf "$logs"
exit $status
