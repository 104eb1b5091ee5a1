#!/usr/bin/env bash
# Configures and builds the Release tree, then prints a short benchmark summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=${JOBS:-$(nproc)}
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
if [ -x build/release/bench/zorvc_bench ]; then
  # One line per kernel that has a plain reference: ns per call and speed-up.
  echo "== benchmark summary: kernel, ns per call, plain reference ns, speed-up =="
  build/release/bench/zorvc_bench --benchmark_min_time=0.02 --benchmark_color=false \
    ${BENCH_FILTER:+--benchmark_filter="$BENCH_FILTER"} 2>/dev/null |
    awk '/^BM_/ {
      name = $1; t = $2; unit = $3
      f = unit == "us" ? 1e3 : unit == "ms" ? 1e6 : unit == "s" ? 1e9 : 1
      ns[name] = t * f; order[++n] = name
    }
    END {
      pairs = 0
      for (i = 1; i <= n; ++i) {
        k = order[i]
        if (k ~ /_ref$/) continue
        r = k "_ref"
        if (r in ns && ns[k] > 0) {
          printf "%-64s %12.1f %12.1f %7.1fx\n", substr(k, 4), ns[k], ns[r], ns[r] / ns[k]; ++pairs
        }
      }
      printf "%d kernels beside their plain references (%d benchmarks)\n", pairs, n
    }'
fi
