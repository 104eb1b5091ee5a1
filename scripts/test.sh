#!/usr/bin/env bash
# Every test: Release (g++, assertions on), Debug (g++), ASan+UBSan (clang),
# the concurrency test under ThreadSanitizer (clang), then a short run of
# every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-30}
# Elapsed time after each tree, for keeping the whole run within its budget.
took() { echo "-- $1 done after ${SECONDS}s"; }

echo "== Release =="
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"
took Release

echo "== Debug (g++) =="
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"
took Debug

echo "== ASan+UBSan =="
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j "$jobs"
took ASan+UBSan

echo "== ThreadSanitizer (concurrency test) =="
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"
took ThreadSanitizer

echo "== fuzz (${fuzz_seconds}s each) =="
mkdir -p build/asan/fuzz-work
pids=()
names=()
for f in build/asan/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="fuzz/corpus/${name#fuzz_}"
  work="build/asan/fuzz-work/${name#fuzz_}"
  rm -rf "$work" && mkdir -p "$work"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  "$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 "$work" \
    >"build/asan/fuzz-work/$name.log" 2>&1 &
  pids+=($!)
  names+=("$name")
done
fail=0
passed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    passed=$((passed + 1))
  else
    echo "fuzz target ${names[$i]} failed:"; tail -40 "build/asan/fuzz-work/${names[$i]}.log"; fail=$((fail + 1))
  fi
done
echo "fuzz: ${passed} passed, ${fail} failed"
[ "$fail" -eq 0 ]
