#!/usr/bin/env bash
# Configures and builds the Release tree, then prints a short benchmark summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${JOBS:-$(nproc)}
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
if [ -x build/release/bench/zorvc_bench ]; then
  echo "== benchmark summary (ns per call; *_ref is the plain reference) =="
  build/release/bench/zorvc_bench --benchmark_min_time=0.05 --benchmark_format=console \
    ${BENCH_FILTER:+--benchmark_filter="$BENCH_FILTER"} 2>/dev/null | grep -E '^(BM_|---|Benchmark)' || true
fi
