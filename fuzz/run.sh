#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each in turn.
#
#   fuzz/run.sh SECONDS [JOBS [TARGET...]]
#                                each target (or the ones named, e.g.
#                                fuzz_jpeg) for SECONDS on JOBS processes (one
#                                shared corpus per target), then the
#                                executions of every target
#   fuzz/run.sh --smoke          each target over its seeds and a fixed number
#                                of mutations (a few seconds in all)
#
# An input slower than FUZZ_INPUT_SECONDS (10) or above FUZZ_INPUT_MIB (1024)
# of memory fails its target; FUZZ_BUILD_JOBS bounds the build's jobs.
#
# Seeds are written by make_seeds (fuzz/make_seeds.cpp); corpora grow under
# $FUZZ_DIR/corpus/<target>, crashes land in $FUZZ_DIR/crashes/<target>.
# Exits 1 when any target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."

smoke=0
chosen=()
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  seconds=0
  jobs=1
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  jobs=${2:-1}
  shift $(($# < 2 ? $# : 2))
  chosen=("$@")
else
  echo "usage: fuzz/run.sh SECONDS [JOBS] | --smoke" >&2
  exit 2
fi

FUZZ_DIR=${FUZZ_DIR:-build-fuzz}
targets=(fuzz_container fuzz_sfx fuzz_archive fuzz_compressed fuzz_id3 fuzz_jpeg fuzz_picture fuzz_ani)

# The targets run with the program's own limits (no lowered caps), so an
# input that takes longer than input_seconds or more memory than input_mib
# (the sanitizers' own share included) is a finding like a crash.
input_seconds=${FUZZ_INPUT_SECONDS:-10}
input_mib=${FUZZ_INPUT_MIB:-1024}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
mkdir -p "$FUZZ_DIR"
if ! cmake -S . -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DMORVANE_FUZZ=ON -DMORVANE_TESTS=OFF -DMORVANE_BENCH=OFF >"$FUZZ_DIR/configure.log" 2>&1; then
  cat "$FUZZ_DIR/configure.log" >&2
  exit 1
fi
if ! cmake --build "$FUZZ_DIR" --target fuzzers --parallel "${FUZZ_BUILD_JOBS:-$(nproc)}" >"$FUZZ_DIR/build.log" 2>&1; then
  grep -v '^\[' "$FUZZ_DIR/build.log" >&2
  echo "fuzz/run.sh: the build failed (log: $FUZZ_DIR/build.log)" >&2
  exit 1
fi

bin="$FUZZ_DIR/fuzz"
# The metafile reader's target is built where the tree has that reader.
if [ -x "$bin/fuzz_metafile" ]; then
  targets+=(fuzz_metafile)
fi
if ((${#chosen[@]})); then
  for t in "${chosen[@]}"; do
    if [ ! -x "$bin/$t" ]; then
      echo "fuzz/run.sh: no target $t" >&2
      exit 2
    fi
  done
  targets=("${chosen[@]}")
fi
seeds="$FUZZ_DIR/seeds"
rm -rf "$seeds"
QT_QPA_PLATFORM=offscreen "$bin/make_seeds" "$seeds"

# Leaks are looked for after each input that allocated more than it freed;
# not at exit, where the caches Qt keeps for the whole process (fonts, image
# plugins) would count as leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:leak_check_at_exit=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

failed=0
printf '%-16s %14s %10s  %s\n' target executions exec/s result
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  corpus="$FUZZ_DIR/corpus/$name"
  crashes="$FUZZ_DIR/crashes/$name"
  logs="$FUZZ_DIR/logs/$name"
  mkdir -p "$corpus" "$crashes" "$logs"
  rm -f "$logs"/*.log
  if ((smoke)); then
    # The seeds alone, then a fixed number of mutations (no corpus kept).
    args=(-runs=3000 -seed=1 -print_final_stats=1)
    dirs=("$seeds/$name")
  else
    args=(-max_total_time="$seconds" -print_final_stats=1)
    dirs=("$corpus" "$seeds/$name")
  fi
  start=$(date +%s.%N)
  pids=()
  for ((j = 0; j < jobs; j++)); do
    "$bin/$t" "${args[@]}" -artifact_prefix="$crashes/" -timeout="$input_seconds" -rss_limit_mb="$input_mib" \
      "${dirs[@]}" >"$logs/$j.log" 2>&1 &
    pids+=($!)
  done
  result=ok
  for p in "${pids[@]}"; do
    if ! wait "$p"; then
      result="CRASH (see $logs)"
      failed=1
    fi
  done
  end=$(date +%s.%N)
  execs=$(cat "$logs"/*.log | awk '/stat::number_of_executed_units:/ { s += $2 } END { print s + 0 }')
  rate=$(awk -v e="$execs" -v a="$start" -v b="$end" 'BEGIN { d = b - a; printf "%d", (d > 0 ? e / d : 0) }')
  printf '%-16s %14s %10s  %s\n' "$t" "$execs" "$rate" "$result"
done
exit $failed
