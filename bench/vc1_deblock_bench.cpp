// VC-1 loop filter exports beside the plain line filter: 64 edges side by
// side per batch, timed by hand, the plane restored between batches
// (untimed). Every line qualifies (a 4-level step, pquant 5, no segment
// stopped). The counter ns_per_edge is per call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "vc1/deblock.h"
#include "zorvc/vc1.h"

namespace {

using namespace zorvc::vc1;

constexpr int kEdges = 64, kStep = 16 * kEdges + 32, kRows = 24;

template <bool Vertical, int Lines, bool Plain>
void deblockEdges(benchmark::State& st, ZorStatus (*exported)(uint8_t*, int32_t, int32_t, int32_t)) {
  std::vector<uint8_t> px(size_t(kStep) * kRows);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kStep; ++c) px[size_t(r * kStep + c)] = uint8_t((Vertical ? c % 16 : r) >= 8 ? 104 : 100);
  const std::vector<uint8_t> original = px;
  for (auto _ : st) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kEdges; ++i) {
      uint8_t* e = px.data() + 8 * kStep + 8 + 16 * i;
      if (Plain)
        ref::deblockLines(e, Vertical ? kStep : 1, Vertical ? 1 : kStep, Lines, 5, 0);
      else
        exported(e, 5, kStep, 0);
    }
    benchmark::ClobberMemory();
    st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    px = original;
  }
  st.counters["ns_per_edge"] = benchmark::Counter(
      double(kEdges) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

#define VC1_DEBLOCK_BENCH(name, vertical, lines)                                                \
  void BM_##name(benchmark::State& st) { deblockEdges<vertical, lines, false>(st, name); }      \
  void BM_##name##_ref(benchmark::State& st) { deblockEdges<vertical, lines, true>(st, name); } \
  BENCHMARK(BM_##name)->UseManualTime();                                                        \
  BENCHMARK(BM_##name##_ref)->UseManualTime();

VC1_DEBLOCK_BENCH(zoriFilterDeblockingLuma_VerEdge_VC1_8u_C1IR, true, 16)
VC1_DEBLOCK_BENCH(zoriFilterDeblockingLuma_HorEdge_VC1_8u_C1IR, false, 16)
VC1_DEBLOCK_BENCH(zoriFilterDeblockingChroma_VerEdge_VC1_8u_C1IR, true, 8)
VC1_DEBLOCK_BENCH(zoriFilterDeblockingChroma_HorEdge_VC1_8u_C1IR, false, 8)

}  // namespace
