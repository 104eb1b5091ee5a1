/*
 * Times H.264 chroma interpolation and one- and two-source weighting, each exported function
 * beside a plain form given matching parameters. All buffers come from plane(), which hands out
 * slices of one static arena and moves a shared cursor on, so the offsets a benchmark gets depend
 * on the calls made before it. Slices are never returned; the cursor wraps and reuses old space
 * instead.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "h264/inter/chroma_interp.h"
#include "h264/inter/weight_kernels.h"
#include "zorvc.h"

namespace {

// Planes are carved from one arena at offsets that differ modulo 4 KiB, so
// loads of one and stores to another never alias in the low address bits,
// whatever the heap did before.
struct Arena {
  std::vector<uint8_t> mem = std::vector<uint8_t>(1 << 20);
  size_t next = 0;
  Arena() {
    std::mt19937 g(7);
    for (auto& b : mem) b = uint8_t(g());
  }
};
struct PlaneView {
  uint8_t* p;
  uint8_t* data() { return p; }
};
PlaneView plane(size_t n) {
  static Arena arena;
  // Rounds the start up to a 4 KiB boundary. An address ending in 16 gets 4080 added; one already
  // aligned gives 4096 & 4095 = 0.
  uint8_t* base = arena.mem.data() + ((4096 - (reinterpret_cast<uintptr_t>(arena.mem.data()) & 4095)) & 4095);
  uint8_t* p = base + arena.next;
  // A request of 2048 bytes advances the cursor by 4096 + 1088 = 5184, so the next plane begins
  // 1088 bytes further within its 4 KiB page. Wrapping at 512 KiB keeps the small planes used here
  // inside the 1 MiB arena, even after the alignment above.
  arena.next = (arena.next + ((n + 4095) & ~size_t(4095)) + 1024 + 64) % (512 * 1024);
  return {p};
}

template <int W>
void BM_InterpolateChroma(benchmark::State& st) {
  auto src = plane(64 * 32), dst = plane(64 * 32);
  for (auto _ : st) {
    // Starts one row down in a 32-row plane, so there is a row above the block and plenty below
    // for the interpolation to read.
    zoriInterpolateChroma_H264_8u_C1R(src.data() + 64, 64, dst.data(), 64, 3, 5, W, W);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_InterpolateChroma<8>)->Name("BM_zoriInterpolateChroma_H264_8u_C1R");
BENCHMARK(BM_InterpolateChroma<4>)->Name("BM_zoriInterpolateChroma_H264_8u_C1R_4x4");

template <int W>
void BM_InterpolateChroma_ref(benchmark::State& st) {
  auto src = plane(64 * 32), dst = plane(64 * 32);
  for (auto _ : st) {
    zorvc::ref::interpolateChroma<uint8_t>(src.data() + 64, 64, dst.data(), 64, 3, 5, W, W, 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_InterpolateChroma_ref<8>)->Name("BM_zoriInterpolateChroma_H264_8u_C1R_ref");
BENCHMARK(BM_InterpolateChroma_ref<4>)->Name("BM_zoriInterpolateChroma_H264_8u_C1R_4x4_ref");

void BM_UniDirWeightBlock_16x16(benchmark::State& st) {
  auto p = plane(64 * 16);
  for (auto _ : st) {
    // Works in place without a restore, so each iteration weights the result of the one before.
    zoriUniDirWeightBlock_H264_8u_C1IR(p.data(), 64, 5, 33, -2, 16, 16);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UniDirWeightBlock_16x16)->Name("BM_zoriUniDirWeightBlock_H264_8u_C1IR");

void BM_UniDirWeightBlock_16x16_ref(benchmark::State& st) {
  auto p = plane(64 * 16);
  for (auto _ : st) {
    zorvc::ref::uniWeight(p.data(), 64, 5, 33, -2, 16, 16);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UniDirWeightBlock_16x16_ref)->Name("BM_zoriUniDirWeightBlock_H264_8u_C1IR_ref");

void BM_BiDirWeightBlock_16x16(benchmark::State& st) {
  auto a = plane(64 * 16), b = plane(64 * 16), d = plane(64 * 16);
  for (auto _ : st) {
    zoriBiDirWeightBlock_H264_8u_P2P1R(a.data(), b.data(), d.data(), 64, 64, 5, 40, 3, 24, -1, 16, 16);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BiDirWeightBlock_16x16)->Name("BM_zoriBiDirWeightBlock_H264_8u_P2P1R");

void BM_BiDirWeightBlock_16x16_ref(benchmark::State& st) {
  auto a = plane(64 * 16), b = plane(64 * 16), d = plane(64 * 16);
  // The plain form takes one combined offset where the export takes two. H.264 rounds their mean:
  // (3 + -1 + 1) >> 1 = 1. Changing an offset in the benchmark above means recomputing this value.
  const zorvc::BiWeightParams p{5, 40, 24, 1};
  for (auto _ : st) {
    zorvc::ref::biWeight(a.data(), b.data(), d.data(), 64, 64, 64, p, 16, 16);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BiDirWeightBlock_16x16_ref)->Name("BM_zoriBiDirWeightBlock_H264_8u_P2P1R_ref");

}  // namespace
